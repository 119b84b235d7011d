/*
 * Pins down the host-application helpers with tables of inputs and expected results: application
 * names, suffix rules, cloud and roaming checks, upload states and time texts. Each `_data` slot
 * fills the rows for the slot of the same name, which QTest runs once per row. Several helpers
 * depend on settings files, a login record or feature switches, so a test writes those first and
 * calls the helper afterwards, while `init` empties the host home before each row. The running
 * application's name is the exception: it is fixed once in `initTestCase` and stays "orvix" for
 * the whole run.
 */
#include "core/hostapphelpers.h"

#include "hoststorewriter.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDir>
#include <QLibrary>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestHostAppHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void officeAppNames_data();
    void officeAppNames();
    void fileRightClickEntry();
    void splitModeName_data();
    void splitModeName();

    void appTypeBySuffix_data();
    void appTypeBySuffix();
    void appSupportsSuffix_data();
    void appSupportsSuffix();
    void documentSuffixes_data();
    void documentSuffixes();
    void pictureSuffixes_data();
    void pictureSuffixes();
    void suffixOfName_data();
    void suffixOfName();
    void defaultSuffixes_data();
    void defaultSuffixes();

    void cloudRoots_data();
    void cloudRoots();
    void cloudFileNeedsRootOrRoaming();
    void roamingDocuments_data();
    void roamingDocuments();

    void uploadStates_data();
    void uploadStates();
    void relativeTimes_data();
    void relativeTimes();
};

void TestHostAppHelpers::initTestCase()
{
    // The roaming test asks whether the running application edits the suffix; the name is
    // fixed on first use, before any test loads the split-mode library.
    QCoreApplication::setApplicationName(QStringLiteral("orvix"));
    QCOMPARE(currentAppName(), QStringLiteral("orvix"));
}

// QTest calls this before each data row, not just once per function, so a setting written by one
// row is gone for the next.
void TestHostAppHelpers::init()
{
    hoststorewriter::clearHostHome();
}

// Names are matched without regard to case, using the part before the first colon: "TABO:a:b"
// counts as "TABO", while ":orvix" leaves an empty name that matches nothing. The PDF application
// is a host but not an editor.
void TestHostAppHelpers::officeAppNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("host");
    QTest::addColumn<bool>("editor");
    QTest::newRow("writer") << "orvix" << true << true;
    QTest::newRow("capitals") << "ORVIX" << true << true;
    QTest::newRow("spreadsheet") << "tabo" << true << true;
    QTest::newRow("presentation") << "Dekk" << true << true;
    QTest::newRow("pdf") << "pdf" << true << false;
    QTest::newRow("qualified") << "orvix:tab7" << true << true;
    QTest::newRow("qualified twice") << "TABO:a:b" << true << true;
    QTest::newRow("qualified pdf") << "pdf:reader" << true << false;
    QTest::newRow("prefix only") << "orvixx" << false << false;
    QTest::newRow("leading colon") << ":orvix" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("split-mode name") << "nubo" << false << false;
    QTest::newRow("start page") << "startpage" << false << false;
}

void TestHostAppHelpers::officeAppNames()
{
    QFETCH(QString, name);
    QFETCH(bool, host);
    QFETCH(bool, editor);
    QCOMPARE(isVuviroHostApp(name), host);
    QCOMPARE(isVuviroEditorApp(name), editor);
}

// The tested function is negative, so false means the entry is the right-click one. Case is
// ignored, and an empty name counts as a different entry.
void TestHostAppHelpers::fileRightClickEntry()
{
    QVERIFY(!isNotFileRightClickEntry(QStringLiteral("fileRClick")));
    QVERIFY(!isNotFileRightClickEntry(QStringLiteral("FILERCLICK")));
    QVERIFY(isNotFileRightClickEntry(QStringLiteral("orvix")));
    QVERIFY(isNotFileRightClickEntry(QString()));
}

// The suffix must come without its dot: "DOCX" gives "orvix", but ".docx" gives an empty type.
// Some formats land in a less obvious application, such as "accdb" with "tabo" and "epub" with
// "pdf".
void TestHostAppHelpers::appTypeBySuffix_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("type");
    QTest::newRow("txt belongs to the writer") << "txt"
                                               << "orvix";
    QTest::newRow("html belongs to the writer") << "html"
                                                << "orvix";
    QTest::newRow("docx in capitals") << "DOCX"
                                      << "orvix";
    QTest::newRow("own writer format") << "mldx"
                                       << "orvix";
    QTest::newRow("uos") << "uos"
                         << "tabo";
    QTest::newRow("csv") << "csv"
                         << "tabo";
    QTest::newRow("accdb") << "accdb"
                           << "tabo";
    QTest::newRow("pptx") << "pptx"
                          << "dekk";
    QTest::newRow("epub") << "epub"
                          << "pdf";
    QTest::newRow("pdf") << "PDF"
                         << "pdf";
    QTest::newRow("unknown") << "exe"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("dotted") << ".docx"
                            << "";
}

void TestHostAppHelpers::appTypeBySuffix()
{
    QFETCH(QString, suffix);
    QFETCH(QString, type);
    QCOMPARE(appTypeFromSuffix(suffix), type);
}

// Unlike `isVuviroHostApp`, this check takes the whole name, so "orvix:1" is refused docx although
// "orvix" supports it. "nubo" covers suffixes of several editors, here pptx and csv, and "pdf" is
// refused even its own suffix.
void TestHostAppHelpers::appSupportsSuffix_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("supported");
    QTest::newRow("split mode presentation") << "nubo"
                                             << "pptx" << true;
    QTest::newRow("split mode spreadsheet") << "NUBO"
                                            << "csv" << true;
    QTest::newRow("split mode pdf") << "nubo"
                                    << "pdf" << false;
    QTest::newRow("pdf reader") << "pdf"
                                << "pdf" << false;
    QTest::newRow("writer docx") << "orvix"
                                 << "DOCX" << true;
    QTest::newRow("writer xlsx") << "orvix"
                                 << "xlsx" << false;
    QTest::newRow("spreadsheet uos") << "Tabo"
                                     << "uos" << true;
    QTest::newRow("presentation uop3") << "dekk"
                                       << "UOP3" << true;
    QTest::newRow("presentation docx") << "dekk"
                                       << "docx" << false;
    QTest::newRow("qualified name") << "orvix:1"
                                    << "docx" << false;
    QTest::newRow("other app") << "startpage"
                               << "docx" << false;
}

void TestHostAppHelpers::appSupportsSuffix()
{
    QFETCH(QString, app);
    QFETCH(QString, suffix);
    QFETCH(bool, supported);
    // The leading colons reach the free function; without them the name would find this slot,
    // which takes no arguments.
    QCOMPARE(::appSupportsSuffix(app, suffix), supported);
}

// The two answers are independent. `isDocumentSuffix` refuses "epub" and a ".docx" with its dot,
// whereas `supportsEditPermission` accepts both and even a picture; in these rows it turns down
// just "pof" and "POM".
void TestHostAppHelpers::documentSuffixes_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("document");
    QTest::addColumn<bool>("editable");
    QTest::newRow("empty matches the pdf list's empty entry") << "" << true << true;
    QTest::newRow("leading dot") << ".docx" << false << true;
    QTest::newRow("docx") << "docx" << true << true;
    QTest::newRow("pdf") << "Pdf" << true << true;
    QTest::newRow("mind map") << "pof" << true << false;
    QTest::newRow("flow chart in capitals") << "POM" << true << false;
    QTest::newRow("openable only") << "epub" << false << true;
    QTest::newRow("picture") << "png" << false << true;
}

void TestHostAppHelpers::documentSuffixes()
{
    QFETCH(QString, suffix);
    QFETCH(bool, document);
    QFETCH(bool, editable);
    QCOMPARE(isDocumentSuffix(suffix), document);
    QCOMPARE(supportsEditPermission(suffix), editable);
    // The comparison here is case-sensitive, so "POM" is expected to be no Processon file although
    // `supportsEditPermission` refuses it. The path is built for its suffix; this test creates no
    // such file.
    QCOMPARE(isProcessonFile(QFileInfo(QStringLiteral("/tmp/a.") + suffix)),
        suffix == QLatin1String("pof") || suffix == QLatin1String("pom"));
}

// A leading dot is tolerated, so "PNG" and ".png" both match, but an empty suffix or a lone dot
// doesn't. A stored list replaces the built-in one completely: with ".heic;.png", "heic" is a
// picture and "jpg" stops being one.
void TestHostAppHelpers::pictureSuffixes_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("picture");
    QTest::newRow("capitals") << ""
                              << "PNG" << true;
    QTest::newRow("leading dot") << ""
                                 << ".png" << true;
    QTest::newRow("last built-in entry") << ""
                                         << "mrw" << true;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("lone dot matches no entry") << ""
                                               << "." << false;
    QTest::newRow("document") << ""
                              << "docx" << false;
    QTest::newRow("setting replaces the list") << ".heic;.png"
                                               << "heic" << true;
    QTest::newRow("setting drops built-in") << ".heic;.png"
                                            << "jpg" << false;
}

void TestHostAppHelpers::pictureSuffixes()
{
    QFETCH(QString, setting);
    QFETCH(QString, suffix);
    QFETCH(bool, picture);
    // Without a setting nothing is written, and the home emptied by `init` leaves the built-in
    // list in force.
    if (!setting.isEmpty())
        QVERIFY(hoststorewriter::write(QStringLiteral("cloud:clouddisk/orvixphotofmt=") + setting));
    QCOMPARE(isPictureSuffix(suffix), picture);
}

// The suffix is what follows the last dot, with its case kept: "report.v2.xlsx" gives "xlsx". A
// name that starts with its single dot is treated the same way, so ".profile" gives "profile", and
// a trailing dot gives an empty text.
void TestHostAppHelpers::suffixOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << "report.docx"
                           << "docx";
    QTest::newRow("two dots") << "report.v2.xlsx"
                              << "xlsx";
    QTest::newRow("trailing dot") << "report."
                                  << "";
    QTest::newRow("no dot") << "report"
                            << "";
    QTest::newRow("hidden file") << ".profile"
                                 << "profile";
    QTest::newRow("case kept") << "A.PDF"
                               << "PDF";
}

void TestHostAppHelpers::suffixOfName()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QCOMPARE(fileSuffix(name), suffix);
}

// These results carry the leading dot that `fileSuffix` leaves out. Case is ignored, but a
// qualified name such as "tabo:1" isn't cut at the colon and gets an empty suffix.
void TestHostAppHelpers::defaultSuffixes_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("writer") << "orvix"
                            << ".docx";
    QTest::newRow("spreadsheet") << "TABO"
                                 << ".xlsx";
    QTest::newRow("presentation") << "dekk"
                                  << ".pptx";
    QTest::newRow("pdf") << "pdf"
                         << ".pdf";
    QTest::newRow("qualified") << "tabo:1"
                               << "";
    QTest::newRow("other") << "nubo"
                           << "";
}

void TestHostAppHelpers::defaultSuffixes()
{
    QFETCH(QString, app);
    QFETCH(QString, suffix);
    QCOMPARE(defaultSuffixForApp(app), suffix);
}

// The name changes to "nubo" when three things hold together: the library is loaded in this
// process, it reports split mode, and the stored type of the application is 4. Each of the other
// rows breaks one of them. An `appType` of 0 means that no type is stored.
void TestHostAppHelpers::splitModeName_data()
{
    QTest::addColumn<bool>("libraryLoaded");
    QTest::addColumn<QByteArray>("splitMode");
    QTest::addColumn<int>("appType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reported");
    QTest::newRow("library not loaded") << false << QByteArray("1") << 4 << "zeqdesk"
                                        << "zeqdesk";
    QTest::newRow("split mode, type 4") << true << QByteArray("1") << 4 << "zeqdesk"
                                        << "nubo";
    QTest::newRow("split mode off") << true << QByteArray("0") << 4 << "zeqdesk"
                                    << "zeqdesk";
    QTest::newRow("split mode, another type") << true << QByteArray("1") << 1 << "orvix"
                                              << "orvix";
    QTest::newRow("split mode, unclassified") << true << QByteArray("1") << 0 << "zeqdesk"
                                              << "zeqdesk";
}

void TestHostAppHelpers::splitModeName()
{
    QFETCH(bool, libraryLoaded);
    QFETCH(QByteArray, splitMode);
    QFETCH(int, appType);
    QFETCH(QString, name);
    QFETCH(QString, reported);
    {
        // The inner block destroys the settings object, which writes its changes to the file
        // before `reportedAppName` is called.
        QSettings types(win::hostHomeFile(QStringLiteral("dcinfo.ini")), QSettings::IniFormat);
        if (appType)
            types.setValue(QStringLiteral("appTypes/") + name, appType);
    }
    // Set even for the row without the library, so that the library's absence alone decides the
    // result there.
    qputenv("MARLO_TEST_SPLIT_MODE", splitMode);
    QLibrary library(QStringLiteral(SPLIT_MODE_MODULE));
    if (libraryLoaded)
        QVERIFY2(library.load(), qPrintable(library.errorString()));
    QCOMPARE(reportedAppName(name), reported);
    // QLibrary doesn't unload in its destructor, so without this call the library would stay
    // loaded for the tests that follow.
    if (libraryLoaded)
        library.unload();
    qunsetenv("MARLO_TEST_SPLIT_MODE");
}

// A path matches when it starts with a root followed by a separator: "/home/u/Cloud/" is a prefix
// neither of "/home/u/Cloudy/a.docx" nor of "/home/u/Cloud" itself. Case is ignored, and slashes
// equal backslashes. An empty first or second root ends the search, so with an empty second root
// "/mnt/team/c.pptx" isn't found although "/mnt/team" is listed.
void TestHostAppHelpers::cloudRoots_data()
{
    QTest::addColumn<QString>("firstRoot");
    QTest::addColumn<QString>("secondRoot");
    QTest::addColumn<QStringList>("rootList");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inRoot");
    QTest::newRow("under the first root")
        << "/home/u/Cloud"
        << "/srv/second" << QStringList() << "/home/u/Cloud/a.docx" << true;
    QTest::newRow("case ignored") << "/home/u/Cloud/"
                                  << "/srv/second" << QStringList() << "/HOME/U/CLOUD/a.docx"
                                  << true;
    QTest::newRow("sibling folder with the root as prefix")
        << "/home/u/Cloud"
        << "/srv/second" << QStringList() << "/home/u/Cloudy/a.docx" << false;
    QTest::newRow("the root itself without separator")
        << "/home/u/Cloud"
        << "/srv/second" << QStringList() << "/home/u/Cloud" << false;
    QTest::newRow("under the second root")
        << "/home/u/Cloud"
        << "/srv/second" << QStringList() << "/srv/second/x/b.xlsx" << true;
    QTest::newRow("under a listed root")
        << "/home/u/Cloud"
        << "/srv/second" << QStringList { "/mnt/team" } << "/mnt/team/c.pptx" << true;
    QTest::newRow("empty first root ends the search")
        << ""
        << "/srv/second" << QStringList { "/mnt/team" } << "/srv/second/b.xlsx" << false;
    QTest::newRow("empty second root ends the search")
        << "/home/u/Cloud"
        << "" << QStringList { "/mnt/team" } << "/mnt/team/c.pptx" << false;
    QTest::newRow("root in backslashes, path in slashes")
        << "C:\\Users\\u\\Cloud"
        << "/srv/second" << QStringList() << "C:/Users/u/Cloud/a.docx" << true;
    QTest::newRow("root in slashes, path in backslashes")
        << "/home/u/Cloud"
        << "/srv/second" << QStringList() << "\\home\\u\\Cloud\\a.docx" << true;
    QTest::newRow("backslash root ending in its separator")
        << "C:\\Cloud\\"
        << "/srv/second" << QStringList() << "C:\\Cloud\\x\\b.xlsx" << true;
    QTest::newRow("backslash root as a prefix of a sibling")
        << "C:\\Cloud"
        << "/srv/second" << QStringList() << "C:/Cloudy/b.xlsx" << false;
    QTest::newRow("outside every root")
        << "/home/u/Cloud"
        << "/srv/second" << QStringList { "/mnt/team" } << "/tmp/d.docx" << false;
}

void TestHostAppHelpers::cloudRoots()
{
    QFETCH(QString, firstRoot);
    QFETCH(QString, secondRoot);
    QFETCH(QStringList, rootList);
    QFETCH(QString, path);
    QFETCH(bool, inRoot);
    // The helpers take the roots from the saved login record, so it must be stored before they are
    // called.
    KNuboIpcLoginCache record;
    record.isLogined = true;
    record.userId = QStringLiteral("42");
    record.cloudRootFolder = firstRoot;
    record.secondCloudRootFolder = secondRoot;
    record.cloudRootFolders = rootList;
    QVERIFY(saveLoginCache(record));
    QCOMPARE(isInCloudRoot(path), inRoot);
    // "startpage" isn't an editor, so roaming can't count for it and the answer depends on the
    // roots alone.
    QCOMPARE(isCloudFile(QStringLiteral("startpage"), path), inRoot);
}

// Sets the same conditions as the "local document" row of the roaming table except for the
// spelling of the mode, and keeps the file outside both roots, so that neither reason to call it a
// cloud file applies.
void TestHostAppHelpers::cloudFileNeedsRootOrRoaming()
{
    QTemporaryDir local;
    QVERIFY(local.isValid());
    const QString path = QDir(local.path()).filePath(QStringLiteral("a.docx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    KNuboIpcLoginCache record;
    record.isLogined = true;
    record.cloudRootFolder = QStringLiteral("/nowhere/cloud");
    record.secondCloudRootFolder = QStringLiteral("/nowhere/second");
    record.roamingMode = QStringLiteral("Auto");
    record.isRoaming = true;
    QVERIFY(saveLoginCache(record));
    hux::kcmc::setForTest(QStringLiteral("CloudDocs"), QStringLiteral("enable"), true);

    // The roaming mode is compared exactly, so "Auto" is no roaming.
    QVERIFY(!isRoamingCloudDocsPath(path));
    QVERIFY(!isCloudFile(QStringLiteral("orvix"), path));
    QVERIFY(!isRoamingCloudDocsPath(QDir(local.path()).filePath(QStringLiteral("missing.docx"))));
}

namespace {

// One roaming case: how the surroundings are set up, then the expected answer.
struct RoamingRow
{
    const char *name;
    const char *fileName;
    bool cloudDocsOn;
    // The document's folder is listed as a mounted network folder.
    bool networkFolder;
    // The path is written with two leading separators, as a UNC path.
    bool uncForm;
    // The document's own folder is saved as the first cloud root.
    bool underCloudRoot;
    // Expected result of `isRoamingCloudDocsPath`, not of `isCloudFile`, which also accepts files
    // under a root.
    bool roaming;
};

// A listed network folder stops roaming for the plain path, but not when the same file is written
// as a UNC path. "a.pdf" fails because the running application is "orvix", which doesn't edit PDF.
// A file under the cloud root isn't roaming, yet still counts as a cloud file.
const RoamingRow roamingRows[] = {
    { "local document", "a.docx", true, false, false, false, true },
    { "UNC path", "a.docx", true, false, true, false, true },
    { "mapped network folder", "a.docx", true, true, false, false, false },
    { "UNC path in a network folder", "a.docx", true, true, true, false, true },
    { "cloud documents off", "a.docx", false, false, false, false, false },
    { "suffix the app does not edit", "a.pdf", true, false, false, false, false },
    { "under the cloud root", "a.docx", true, false, false, true, false },
};

} // namespace

// The table carries an index into `roamingRows`, because a column of the struct itself would need
// a registered meta type.
void TestHostAppHelpers::roamingDocuments_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(sizeof roamingRows / sizeof roamingRows[0]); ++i)
        QTest::newRow(roamingRows[i].name) << i;
}

void TestHostAppHelpers::roamingDocuments()
{
    QFETCH(int, row);
    const RoamingRow &r = roamingRows[row];
    QTemporaryDir local;
    QVERIFY(local.isValid());
    const QString folder = QDir(local.path()).absolutePath();
    QFile file(QDir(folder).filePath(QString::fromLatin1(r.fileName)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // "/tmp/x/a.docx" becomes "//tmp/x/a.docx", which on Linux still names the same file.
    const QString path = (r.uncForm ? QStringLiteral("/") : QString()) + file.fileName();

    KNuboIpcLoginCache record;
    record.isLogined = true;
    record.cloudRootFolder = r.underCloudRoot ? folder : QStringLiteral("/nowhere/cloud");
    record.secondCloudRootFolder = QStringLiteral("/nowhere/second");
    record.roamingMode = QStringLiteral("auto");
    record.isRoaming = true;
    QVERIFY(saveLoginCache(record));
    hux::kcmc::setForTest(QStringLiteral("CloudDocs"), QStringLiteral("enable"), r.cloudDocsOn);
    // The settings object is destroyed with this block, which saves the file before the checks
    // run.
    if (r.networkFolder) {
        QSettings config(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
        config.setValue(QStringLiteral("network/mountedFolders"), QStringList { folder });
    }

    QCOMPARE(isRoamingCloudDocsPath(path), r.roaming);
    // An editor accepts either reason: the row under the root isn't roaming and still gives true
    // here.
    QCOMPARE(isCloudFile(QStringLiteral("orvix"), path), r.roaming || r.underCloudRoot);
    // Roaming documents count only for the editors.
    QCOMPARE(isCloudFile(QStringLiteral("pdf"), path), r.underCloudRoot);
}

// The array is indexed by status: 1 gives 2, 2 and 6 give 3, 3 to 5 give 1, and 0 and 7 give 0. A
// negative status gives 0 as well.
void TestHostAppHelpers::uploadStates_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("state");
    const int expected[] = { 0, 2, 3, 1, 1, 1, 3, 0 };
    for (int status = 0; status < 8; ++status)
        QTest::newRow(qPrintable(QString::number(status))) << status << expected[status];
    QTest::newRow("negative") << -1 << 0;
}

void TestHostAppHelpers::uploadStates()
{
    QFETCH(int, status);
    QFETCH(int, state);
    QCOMPARE(uploadStateFromFileStatus(status), state);
}

// Rows are built from the current date, so the dated texts are computed too. The time of day is
// cut to minutes: 00:00:05 gives "00:00". A time later today is treated like an earlier one, and a
// date a year away, past or future, gives the full date.
void TestHostAppHelpers::relativeTimes_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    const QDate today = QDate::currentDate();
    QTest::newRow("earlier today") << QDateTime(today, QTime(0, 0, 5)) << "00:00";
    QTest::newRow("later today") << QDateTime(today, QTime(23, 59, 59)) << "23:59";
    // On 1 January yesterday lies in the previous year, and this row still expects the word, so
    // that case has to be decided before the year is compared.
    QTest::newRow("yesterday") << QDateTime(today.addDays(-1), QTime(9, 5)) << "yesterday 09:05";
    QTest::newRow("a year ago") << QDateTime(today.addYears(-1), QTime(12, 0))
                                << today.addYears(-1).toString(QStringLiteral("yyyy-MM-dd"));
    QTest::newRow("next year") << QDateTime(today.addYears(1), QTime(12, 0))
                               << today.addYears(1).toString(QStringLiteral("yyyy-MM-dd"));
    // Picks a date in this year that is neither today nor yesterday: 31 December, or 1 January
    // when today is 31 December.
    const bool lastDay = today.month() == 12 && today.day() == 31;
    const QDate otherDay(today.year(), lastDay ? 1 : 12, lastDay ? 1 : 31);
    // Month and day aren't padded, so 1 January reads "1month1day".
    QTest::newRow("other day this year") << QDateTime(otherDay,
        QTime(8, 0)) << QStringLiteral("%1month%2day").arg(otherDay.month()).arg(otherDay.day());
}

void TestHostAppHelpers::relativeTimes()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    QCOMPARE(formatRelativeTime(time), text);
}

QTEST_MAIN(TestHostAppHelpers)
#include "tst_hostapphelpers.moc"
