/*
 * Answers questions about application names, suffixes and cloud paths for the rest of the program.
 * Fixed suffix lists say what an application supports, while separate open lists, which a cloud
 * setting can replace, map a suffix back to an application. The cloud path checks build on each
 * other: a login record gives the root folders, and a file outside them can still count through
 * the roaming checks. Several answers are kept in function statics, so the first call settles them
 * for the life of the process.
 */
#include "core/hostapphelpers.h"

#include "core/settingsreaders.h"
#include "core/suiteextensions.h"
#include "hux/kcmc.h"
#include "ipc/knuboipcclient.h"
#include "win/modulehandle.h"
#include "win/shellpath.h"
#include "win/systemlibrary.h"
#include "win/wintypes.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kdcinfocdetail.h"
#include "zeqlite/knuboipclogincache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <initializer_list>

namespace {

// The host's data-collection type of the application that stands for all office applications.
const int splitModeAppType = 4;

QString joinSuffixes(std::initializer_list<const char *> suffixes)
{
    QStringList parts;
    for (const char *suffix : suffixes)
        parts.append(QString::fromLatin1(suffix));
    return parts.join(QLatin1Char(';'));
}

// Empty parts are kept, so "pdf;" gives "pdf" and an empty entry, and an empty suffix is found in
// that list.
QStringList splitList(const QString &text)
{
    return text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

// The document lists are fixed in code and don't follow the cloud settings that the open lists
// read. A suffix added here must be added to the open text as well if appTypeFromSuffix is to know
// it.
const QStringList &writerDocumentList()
{
    using namespace suiteext;
    static const QStringList list
        = splitList(joinSuffixes({ writerDocument, writerTemplate, writerFormat, "doc", "docx",
            "dot", "rtf", "txt", "htm", "html", "mht", "mhtml", "uof", "uot", "xml", "docm" }));
    return list;
}

const QStringList &spreadsheetDocumentList()
{
    using namespace suiteext;
    static const QStringList list = splitList(
        joinSuffixes({ spreadsheetDocument, spreadsheetTemplate, spreadsheetFormat, "xls", "xlsx",
            "xlsm", "xlsb", "xlam", "xltx", "xltm", "xls", "xlt", "xla", "xlw", "odc", "uxdc",
            "txt", "xml", "htm", "html", "mht", "mhtml", "dbf", "uof", "uos", "prn", "csv" }));
    return list;
}

const QStringList &presentationDocumentList()
{
    using namespace suiteext;
    static const QStringList list = splitList(joinSuffixes(
        { presentationDocument, presentationTemplate, presentationFormat, "pptx", "ppt", "pptm",
            "ppsx", "pps", "ppsm", "potx", "pot", "potm", "wpd", "uof", "uop", "uop3", "uopt3" }));
    return list;
}

const QStringList &pdfDocumentList()
{
    static const QStringList list = splitList(QStringLiteral("pdf;"));
    return list;
}

const QStringList &flowChartDocumentList()
{
    static const QStringList list = splitList(QStringLiteral("pom;pof"));
    return list;
}

QString builtInWriterOpenText()
{
    using namespace suiteext;
    return joinSuffixes({ writerDocument, writerTemplate, writerFormat, writerOpenOnly, "doc",
        "docx", "dot", "rtf", "txt", "htm", "html", "mht", "mhtml", "uof", "xml", "docm", "pdoc",
        "hdoc", "dotx", "dotm", "uot", "uott" });
}

QString builtInSpreadsheetOpenText()
{
    using namespace suiteext;
    return joinSuffixes({ spreadsheetDocument, spreadsheetTemplate, spreadsheetFormat,
        spreadsheetOpenOnly1, spreadsheetOpenOnly2, "xls", "xlsx", "xlsm", "xlsb", "xlam", "xltx",
        "xltm", "xls", "xlt", "xla", "xlw", "odc", "uxdc", "txt", "xml", "pxls", "hxls", "htm",
        "html", "mht", "mhtml", "dbf", "uof", "prn", "csv", "mdb", "accdb", "dqy", "dbc", "udl",
        "dsn", "odc", "db", "slk", "xlk", "dif", "uos", "uost" });
}

QString builtInPresentationOpenText()
{
    using namespace suiteext;
    return joinSuffixes({ presentationDocument, presentationTemplate, presentationFormat,
        presentationOpenOnly, "pptx", "ppt", "pptm", "ppsx", "pps", "ppsm", "potx", "pot", "potm",
        "wpd", "uof", "pppt", "hppt", "uop", "uopt", "xml" });
}

// A setting replaces the built-in list as a whole and isn't merged with it, so a setting of "doc"
// alone would drop "docx". An empty setting counts as none.
QStringList openSuffixes(const QString &settingPath, const QString &builtIn)
{
    QString text = readCloudSetting(settingPath, builtIn);
    if (text.isEmpty())
        text = builtIn;
    return splitList(text);
}

bool officeAppName(const QString &name, bool withPdf)
{
    static const QStringList editors
        = { QStringLiteral("orvix"), QStringLiteral("tabo"), QStringLiteral("dekk") };
    if (editors.contains(name, Qt::CaseInsensitive))
        return true;
    return withPdf && name.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// Only the part before the first colon is looked at: "tabo:x" passes through "tabo", while
// "x:tabo" and ":tabo" fail.
bool officeAppOrQualified(const QString &appName, bool withPdf)
{
    if (officeAppName(appName, withPdf))
        return true;
    if (!appName.contains(QLatin1Char(':')))
        return false;
    return officeAppName(appName.section(QLatin1Char(':'), 0, 0), withPdf);
}

QString withSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// True means only that there was a proxy to ask. Whether a login was found shows in the fields of
// the record, so callers have to test those.
bool readLoginRecord(KNuboIpcLoginCache &record)
{
    KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr();
    if (!proxy)
        return false;
    proxy->getUserLoginInfo(record);
    return true;
}

// Either pointer can be null when the function isn't found, so each is checked before it is
// called.
struct NetworkPathTests
{
    win::ShellPathTestFunction isUnc = nullptr;
    win::ShellPathTestFunction isNetworkPath = nullptr;
};

const NetworkPathTests &networkPathTests()
{
    // The shell's path library is the platform's own here, so its functions are found by
    // name there instead of in a system library file.
    static const NetworkPathTests tests = [] {
        NetworkPathTests resolved;
        resolved.isUnc = win::findShellPathTest("PathIsUNCW");
        resolved.isNetworkPath = win::findShellPathTest("PathIsNetworkPathW");
        return resolved;
    }();
    return tests;
}

using SplitModeEnabledFunction = BOOL (*)();

bool cloudServiceInSplitMode()
{
    // This finds the module only if it is already loaded and doesn't load it. Until then the
    // answer is false, as it is when the module lacks the function.
    const HMODULE module = GetModuleHandleW(u"orvixcloudsvrimp.dll");
    if (!module)
        return false;
    const auto splitModeEnabled = reinterpret_cast<SplitModeEnabledFunction>(
        win::getProcAddress(module, "SplitModeEnabled"));
    return splitModeEnabled && splitModeEnabled() != 0;
}

bool passesNetworkTest(const QString &nativePath)
{
    const NetworkPathTests &tests = networkPathTests();
    const auto *text = reinterpret_cast<const WCHAR *>(nativePath.utf16());
    if (tests.isUnc && tests.isUnc(text))
        return true;
    if (tests.isNetworkPath && !tests.isNetworkPath(text))
        return true;
    return false;
}

} // namespace

bool isVuviroHostApp(const QString &appName)
{
    return officeAppOrQualified(appName, true);
}

bool isVuviroEditorApp(const QString &appName)
{
    return officeAppOrQualified(appName, false);
}

bool isNotFileRightClickEntry(const QString &appName)
{
    return appName.compare(QLatin1String("fileRClick"), Qt::CaseInsensitive) != 0;
}

// The first call fixes the name. If it comes before the application object exists, the empty name
// is kept, and if it comes before the cloud service module is loaded, split mode goes unnoticed
// from then on.
QString currentAppName()
{
    static const QString name = reportedAppName(
        QCoreApplication::instance() ? QCoreApplication::applicationName() : QString());
    return name;
}

QString reportedAppName(const QString &applicationName)
{
    if (cloudServiceInSplitMode()
        && KDcInfoCDetail::appNameToAppType(applicationName) == splitModeAppType)
        return QStringLiteral("nubo");
    return applicationName;
}

// The order of the tests decides for suffixes that several applications share. With the built-in
// lists "txt", "xml" and "uof" give "orvix", although the spreadsheet list has them too, and "csv"
// gets as far as "tabo". An unknown suffix gives an empty string.
QString appTypeFromSuffix(const QString &suffix)
{
    if (writerOpenSuffixes().contains(suffix, Qt::CaseInsensitive))
        return QStringLiteral("orvix");
    if (spreadsheetOpenSuffixes().contains(suffix, Qt::CaseInsensitive))
        return QStringLiteral("tabo");
    if (presentationOpenSuffixes().contains(suffix, Qt::CaseInsensitive))
        return QStringLiteral("dekk");
    if (pdfOpenSuffixes().contains(suffix, Qt::CaseInsensitive))
        return QStringLiteral("pdf");
    return QString();
}

// Takes the bare application name, so a qualified one such as "tabo:x" matches nothing. "nubo"
// searches all three lists: "nubo" with "csv" is found in the spreadsheet list. "pdf" has no list
// here and gives false for every suffix.
bool appSupportsSuffix(const QString &appName, const QString &suffix)
{
    auto is = [&appName](const char *name) {
        return appName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    const bool all = is("nubo");
    if ((all || is("orvix")) && writerDocumentList().contains(suffix, Qt::CaseInsensitive))
        return true;
    if ((all || is("tabo")) && spreadsheetDocumentList().contains(suffix, Qt::CaseInsensitive))
        return true;
    if ((all || is("dekk")) && presentationDocumentList().contains(suffix, Qt::CaseInsensitive))
        return true;
    return false;
}

// Wider than appSupportsSuffix, as it also takes in the PDF and flow chart lists. The suffix must
// come without its dot, since the entries have none.
bool isDocumentSuffix(const QString &suffix)
{
    for (const QStringList *list : { &writerDocumentList(), &spreadsheetDocumentList(),
             &presentationDocumentList(), &pdfDocumentList(), &flowChartDocumentList() }) {
        if (list->contains(suffix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Only the flow chart suffixes are refused; an unknown or empty suffix gives true.
bool supportsEditPermission(const QString &suffix)
{
    return !flowChartDocumentList().contains(suffix, Qt::CaseInsensitive);
}

bool isProcessonFile(const QFileInfo &file)
{
    const QString suffix = file.suffix();
    // Compared with exact case, unlike the list lookups: "pof" matches and "POF" doesn't.
    return suffix == QLatin1String("pof") || suffix == QLatin1String("pom");
}

bool isPictureSuffix(const QString &suffix)
{
    if (suffix.isEmpty())
        return false;
    // The entries of the picture list begin with a dot, unlike those of the other lists, so "jpg"
    // becomes ".jpg" and ".jpg" stays as it is. A setting has to list its suffixes with the dot to
    // match.
    const QString dotted = suffix.startsWith(QLatin1Char('.')) ? suffix : QLatin1Char('.') + suffix;
    // Read on each call, so a changed setting takes effect at once, unlike in the open lists.
    QString text = readCloudSettingValue(
        QStringLiteral("clouddisk"), QStringLiteral("orvixphotofmt"), QString());
    if (text.isEmpty())
        text = QStringLiteral(".bmp;.jpg;.jpeg;.jpe;.tbi;.png;.gif;.tif;.tiff;.ico;.tga;.svg;"
                              ".svgz;.xbm;.xpm;.wdp;.webp;.wmf;.emf;.crw;.cr2;.arw;.nef;.raf;"
                              ".dng;.pef;.orf;.mrw;");
    return splitList(text).contains(dotted, Qt::CaseInsensitive);
}

QStringList writerOpenSuffixes()
{
    static const QStringList list = openSuffixes(
        QStringLiteral("usercenter/allsupporttype/orvixopen"), builtInWriterOpenText());
    return list;
}

QStringList spreadsheetOpenSuffixes()
{
    static const QStringList list = openSuffixes(
        QStringLiteral("usercenter/allsupporttype/taboopen"), builtInSpreadsheetOpenText());
    return list;
}

QStringList presentationOpenSuffixes()
{
    static const QStringList list = openSuffixes(
        QStringLiteral("usercenter/allsupporttype/dekkopen"), builtInPresentationOpenText());
    return list;
}

QStringList pdfOpenSuffixes()
{
    // The built-in text goes beyond pdfDocumentList: by default appTypeFromSuffix gives "pdf" for
    // "epub", which that list doesn't hold.
    static const QStringList list = openSuffixes(
        QStringLiteral("usercenter/allsupporttype/pdfopen"), QStringLiteral("pdf;epub;mobi"));
    return list;
}

// Expects a bare file name, as folders aren't cut off: "a.b/c" would give "b/c". "x.tar.gz" gives
// "gz", and both "x" and "x." give an empty string.
QString fileSuffix(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// The result carries its dot, unlike what fileSuffix returns, so it can't be looked up in the
// document lists as it is. "nubo" and unknown names give an empty string.
QString defaultSuffixForApp(const QString &appName)
{
    auto is = [&appName](const char *name) {
        return appName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("orvix"))
        return QStringLiteral(".docx");
    if (is("tabo"))
        return QStringLiteral(".xlsx");
    if (is("dekk"))
        return QStringLiteral(".pptx");
    if (is("pdf"))
        return QStringLiteral(".pdf");
    return QString();
}

bool isInCloudRoot(const QString &path)
{
    KNuboIpcLoginCache record;
    if (!readLoginRecord(record))
        return false;
    QStringList roots = { record.cloudRootFolder, record.secondCloudRootFolder };
    roots += record.cloudRootFolders;
    roots += record.secondCloudRootFolders;

    // Roots and paths may come in either separator, so both are compared with one.
    const QString slashedPath = withSlashes(path);
    for (const QString &root : roots) {
        if (root.isEmpty())
            return false;
        QString slashedRoot = withSlashes(root);
        // The closing slash keeps sibling folders apart: root "C:/Cloud" becomes "C:/Cloud/",
        // which "C:/Cloud2/a.txt" doesn't contain. The root folder's own path, given without a
        // closing slash, doesn't count as inside either.
        if (!slashedRoot.endsWith(QLatin1Char('/')))
            slashedRoot += QLatin1Char('/');
        if (slashedPath.contains(slashedRoot, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// All conditions must hold, and the feature switch comes first so that no login record is asked
// for while it is off. The file must exist, and its suffix must suit the running application.
bool isRoamingCloudDocsPath(const QString &path)
{
    if (!hux::kcmc::enable(QStringLiteral("CloudDocs")))
        return false;
    KNuboIpcLoginCache record;
    if (!readLoginRecord(record))
        return false;
    if (record.roamingMode != QLatin1String("auto") || !record.isRoaming)
        return false;
    const QFileInfo file(path);
    if (!file.exists())
        return false;
    if (!appSupportsSuffix(currentAppName(), file.suffix()))
        return false;
    // Files under a cloud root are left to isInCloudRoot. That call reads the login record again,
    // so the two reads may differ if the login changes in between.
    if (isInCloudRoot(path))
        return false;
    return passesNetworkTest(QDir::toNativeSeparators(path));
}

// A file under a cloud root counts for any application, but the roaming case only for the three
// editors, not for "pdf". appName decides just that; the suffix is checked against currentAppName.
bool isCloudFile(const QString &appName, const QString &path)
{
    if (isInCloudRoot(path))
        return true;
    return isVuviroEditorApp(appName) && isRoamingCloudDocsPath(path);
}

// Several statuses share one state, so the status can't be told from the result: 2 and 6 both give
// 3. Zero and unknown values give 0.
int uploadStateFromFileStatus(int status)
{
    switch (status) {
    case 1:
        return 2;
    case 2:
    case 6:
        return 3;
    case 3:
    case 4:
    case 5:
        return 1;
    default:
        return 0;
    }
}

QString formatRelativeTime(const QDateTime &dateTime)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Counts calendar days, not spans of 24 hours: 23:59 seen two minutes later is already one day
    // back. An invalid time gives 0 days and so an empty text.
    const qint64 days = dateTime.daysTo(now);
    if (days == 0)
        return dateTime.toString(QStringLiteral("hh:mm"));
    if (days == 1)
        return QCoreApplication::translate("KHostAppHelpers", "yesterday")
            + dateTime.toString(QStringLiteral(" hh:mm"));
    // Tested after the one-day case, so 31 December seen on 1 January is still "yesterday", while
    // 30 December is shown with its year. Future times beyond today also end up here or in the
    // month and day form.
    if (dateTime.toString(QStringLiteral("yyyy")) != now.toString(QStringLiteral("yyyy")))
        return dateTime.toString(QStringLiteral("yyyy-MM-dd"));
    return QCoreApplication::translate("KHostAppHelpers", "%1month%2day")
        .arg(dateTime.date().month())
        .arg(dateTime.date().day());
}
