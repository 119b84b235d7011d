/*
 * Hands the host's exported calls for sharing files and folders on to the MarloSetUp singleton.
 * The dialog exports fetch it through startSetUp(), so its wiring is done by whichever of them
 * comes first, and they return what its method returns, with -1 for a missing set-up object. Host
 * messages go to MarloModule instead, and the browser container exports to the preload functions.
 * When the library loads, attachModule() gives MarloModule the library handle before the host can
 * call an export.
 */
#include "core/marloexport.h"

#include "core/khostmessagecallback.h"
#include "core/marlomodule.h"
#include "entry/marlosetup.h"
#include "core/settingsreaders.h"
#include "ui/preload/preloadexports.h"
#include "win/wintypes.h"
#include "zeq/xdllmaininit.h"
#include "zeqlite/kplugininfocollector.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <dlfcn.h>

#include <map>
#include <string>

// Host lifecycle messages; p1, p2 and p4 are the host's and not used here.
MARLO_EXPORT int AcceptHostMessage(
    void *, void *, const WCHAR *message, void *, KHostMessageCallback *callback)
{
    return MarloModule::instance()->acceptHostMessage(message, callback);
}

namespace {

// The set-up object after its one-time wiring.
MarloSetUp *startSetUp()
{
    // init() keeps its own flag and returns at once after the first run, so calling this from one
    // export after another connects nothing twice.
    MarloSetUp *setUp = MarloSetUp::instance();
    if (setUp)
        setUp->init();
    return setUp;
}

// Reads a decimal number. A missing key gives an empty string, which does not parse and becomes 0,
// and so do "12abc" and a number beyond 64 bits; a caller cannot tell these from a real "0".
qint64 integerParam(const QMap<QString, QString> &params, const QString &key)
{
    bool ok = false;
    const qint64 value = params.value(key).toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

// Answers whether a named capability exists, by exact and case-sensitive match:
// "createShareFolder" is found, "createsharefolder" is not. A new capability stays invisible to
// callers of this probe until its name is in the list.
MARLO_EXPORT bool getFeature(QString feature)
{
    static const QStringList features { QStringLiteral("createShareFolder"),
        QStringLiteral("createNseShareFolder"), QStringLiteral("allowShareFileExtData"),
        QStringLiteral("showFileSharingDlgCommon"), QStringLiteral("showUserIdentityVerifyDialog"),
        QStringLiteral("create_sharefolder_sendfile"),
        QStringLiteral("showCreateSharingFolderSendFileDlg"), QStringLiteral("newInviteMemberPage"),
        QStringLiteral("showTransferSharedFolderDlg"), QStringLiteral("send_to_sharefolder"),
        QStringLiteral("createPreloadSharedlg") };
    return features.contains(feature, Qt::CaseSensitive);
}

// Opens nothing. The name is kept in the set-up object and copied into folder dialogs while they
// are prepared, so it has to be set before the request that needs it.
MARLO_EXPORT int setName(const QString &name)
{
    MarloSetUp *setUp = startSetUp();
    return setUp ? setUp->setName(name) : -1;
}

// Must precede the folder request: a tracked folder share dialog receives these values when it is
// created, and one reused for the same file id is not given them again.
MARLO_EXPORT int setNseExtraParam(
    const QString &nseParentId, const QString &nseGroupId, const QString &nseHwnd)
{
    MarloSetUp *setUp = startSetUp();
    return setUp ? setUp->setNseExtraParam(nseParentId, nseGroupId, nseHwnd) : -1;
}

// Prepares a dialog ahead of a share request. It starts no request, so one that is still waiting
// for login or identity is left as it is.
MARLO_EXPORT void createPreloadShareDlg(QWidget *parent)
{
    KPluginInfoCollector::collectRunInfoByModuleName(QStringLiteral("marlo"));
    if (MarloSetUp *setUp = startSetUp())
        setUp->createPreloadShareDlg(parent);
}

// Goes straight to the identity service without replacing the current share request. The 0 it
// returns means that the dialog was asked for, not that the user passed.
MARLO_EXPORT int showUserIdentityVerifyDialog(QWidget *parent, QString appName, QString scene)
{
    MarloSetUp *setUp = startSetUp();
    return setUp ? setUp->showIdentityVerifyDialog(parent, appName, scene) : -1;
}

MARLO_EXPORT int showFileSharingDlg(QWidget *parent, QString fileId, QString fileName,
    QString filePath, QString appName, qint64 fileSize, qint64 lastModifyTime,
    bool firstShowSetting, qint64 tabId, QString defaultSuffix)
{
    // The positional form turns manualUpload off and leaves source, page type and extra data
    // empty. With no extra data, a network toast has only the parent widget to place itself by.
    return startSetUp()->requestFileShare(parent, fileId, fileName, filePath, appName, fileSize,
        lastModifyTime, firstShowSetting, tabId, defaultSuffix, false, QString(), QString(),
        QString());
}

MARLO_EXPORT int showFileSharingDlgCommon(QWidget *parent, const QMap<QString, QString> &params)
{
    MarloSetUp *setUp = startSetUp();
    if (!setUp)
        return -1;
    // An absent key counts as "true", but a key that is present with an empty value stays empty
    // and converts to false below. QVariant also reads "0" and "false" as false and other text,
    // such as "no", as true.
    const QString manualUpload = params.contains(QStringLiteral("manualUpload"))
        ? params.value(QStringLiteral("manualUpload"))
        : QStringLiteral("true");
    // firstShowSetting is read as a number, so "1" turns it on while "true" fails to parse, gives
    // 0 and leaves it off. manualUpload follows the boolean text rules instead.
    return setUp->requestFileShare(parent, params.value(QStringLiteral("fileId")),
        params.value(QStringLiteral("fileName")), params.value(QStringLiteral("filePath")),
        params.value(QStringLiteral("appName")), integerParam(params, QStringLiteral("fileSize")),
        integerParam(params, QStringLiteral("lastModifyTime")),
        params.value(QStringLiteral("firstShowSetting")).toInt() > 0,
        integerParam(params, QStringLiteral("tabId")), QString(), QVariant(manualUpload).toBool(),
        params.value(QStringLiteral("source")), params.value(QStringLiteral("sharePageType")),
        params.value(QStringLiteral("extData")));
}

// Here groupId comes before fileId, while the two "20" variants take fileId first. The parameters
// are all strings, so the compiler does not catch a swapped pair.
MARLO_EXPORT int showFolderSharingDlg(QWidget *parent, QString groupId, QString fileId,
    QString folderName, QString folderPath, QString appName, qint64 fileSize, qint64 lastModifyTime,
    bool firstShowSetting, qint64 tabId)
{
    return startSetUp()->requestFolderShare(parent, groupId, fileId, folderName, folderPath,
        appName, fileSize, lastModifyTime, firstShowSetting, tabId);
}

// Asks for the invite-member page. The other pages of the same dialog are reached through
// showFolderSharingDlg20Plus and its type.
MARLO_EXPORT int showFolderSharingDlg20(QWidget *parent, QString fileId, QString groupId,
    QString linkGroupId, QString folderName, QString folderPath, QString appName)
{
    MarloSetUp *setUp = startSetUp();
    return setUp ? setUp->requestFolderShare20(
               parent, fileId, groupId, linkGroupId, folderName, folderPath, appName)
                 : -1;
}

MARLO_EXPORT int showFolderSharingDlg20Plus(QWidget *parent, QString fileId, QString groupId,
    QString linkGroupId, QString folderName, QString folderPath, QString appName, QString source,
    QString type)
{
    MarloSetUp *setUp = startSetUp();
    if (!setUp)
        return -1;
    QMap<QString, QString> params;
    // The map holds source alone, so the set-up finds no "process" entry and works the process out
    // from the page and the source text.
    params.insert(QStringLiteral("source"), source);
    return setUp->requestFolderShare20Plus(
        parent, fileId, groupId, linkGroupId, folderName, folderPath, appName, params, type);
}

MARLO_EXPORT int showCancelSharingFolderDlg(
    QWidget *parent, QString fileId, QString groupId, QString folderName, QString appName)
{
    MarloSetUp *setUp = startSetUp();
    if (!setUp)
        return -1;
    // The set-up keeps the cancel text and flag between calls. Resetting them here stops the
    // values of an earlier showCancelSharingFolderDlgEx from showing up in this dialog.
    setUp->setCancelShareInfo(QString(), false);
    return setUp->requestCancelShareFolder(parent, fileId, groupId, folderName, appName);
}

MARLO_EXPORT int showCancelSharingFolderDlgEx(QWidget *parent, QString fileId, QString groupId,
    QString folderName, QString appName, QString cancelText, bool showCanceled)
{
    MarloSetUp *setUp = startSetUp();
    if (!setUp)
        return -1;
    // With the setting off, the caller's text and flag are dropped and the dialog behaves as in
    // the plain variant. Either way the values must be stored before the request, which copies
    // them into the dialog while it runs.
    if (showSharingCanceledDlg())
        setUp->setCancelShareInfo(cancelText, showCanceled);
    else
        setUp->setCancelShareInfo(QString(), false);
    return setUp->requestCancelShareFolder(parent, fileId, groupId, folderName, appName);
}

MARLO_EXPORT int showTransferShareFolderOwnerDlg(QWidget *parent, QString fileId,
    QString linkGroupId, QString folderName, bool flag, QString source, QString appName)
{
    MarloSetUp *setUp = startSetUp();
    return setUp ? setUp->requestTransferShareFolderOwner(
               parent, fileId, linkGroupId, folderName, flag, source, appName)
                 : -1;
}

MARLO_EXPORT int showCreateSharingFolderDlg(QWidget *parent, QString parentId, QString source)
{
    MarloSetUp *setUp = startSetUp();
    // The empty template data is passed on purpose of the shared method's signature and overwrites
    // what an earlier template request left in the set-up object.
    return setUp ? setUp->requestCreateShareFolder(parent, parentId, source, QString()) : -1;
}

MARLO_EXPORT int showCreateSharingFolderTemplateDlg(
    QWidget *parent, QString parentId, QString source, QString templateData)
{
    MarloSetUp *setUp = startSetUp();
    return setUp ? setUp->requestCreateShareFolder(parent, parentId, source, templateData) : -1;
}

MARLO_EXPORT int showCreateShareFolderTmplDlg(
    QWidget *parent, QString parentId, QString source, QString parentPath, QString parentPathId)
{
    MarloSetUp *setUp = startSetUp();
    // std::nullopt leaves the stored showCreate value as the last request set it, whereas false
    // would switch it off.
    return setUp ? setUp->requestShareFolderTemplate(
               parent, parentId, source, parentPath, parentPathId, QString(), std::nullopt)
                 : -1;
}

MARLO_EXPORT int showCreateShareFolderTmplDataDlg(QWidget *parent, QString parentId, QString source,
    QString parentPath, QString parentPathId, QString templateData)
{
    MarloSetUp *setUp = startSetUp();
    return setUp ? setUp->requestShareFolderTemplate(
               parent, parentId, source, parentPath, parentPathId, templateData, std::nullopt)
                 : -1;
}

MARLO_EXPORT int showCreateShareFolderTemplateDataDlg(QWidget *parent, QString parentId,
    QString source, QString parentPath, QString parentPathId, QString templateData,
    QString showCreate)
{
    MarloSetUp *setUp = startSetUp();
    // Here showCreate is overwritten on each call, and the comparison is exact: "true" turns it
    // on, while "1", "TRUE" and an empty string turn it off.
    return setUp ? setUp->requestShareFolderTemplate(parent, parentId, source, parentPath,
               parentPathId, templateData, showCreate == QLatin1String("true"))
                 : -1;
}

// The map describes several files at once, as lists joined by '|' under keys such as filePath and
// fileId. The entries at the same position belong to the same file.
MARLO_EXPORT int showCreateSharingFolderSendFileDlg(
    QWidget *parent, const std::map<std::string, std::string> &params)
{
    MarloSetUp *setUp = startSetUp();
    return setUp ? setUp->requestSendFileDlg(parent, params) : -1;
}

MARLO_EXPORT int showShareFolderCreateAndInviteDlg(QWidget *parent, QString first, QString second,
    int width, int height, QString third, QString fourth)
{
    MarloSetUp *setUp = startSetUp();
    return setUp
        ? setUp->requestCreateAndInvite(parent, first, second, width, height, third, fourth)
        : -1;
}

// second is appended to the address of the template page; the other four strings go to the dialog
// as page parameters.
MARLO_EXPORT int showShareFolderTmplSubtypeDlg(
    QWidget *parent, QString first, QString second, QString third, QString fourth, QString fifth)
{
    MarloSetUp *setUp = startSetUp();
    return setUp ? setUp->requestTemplateSubtype(parent, first, second, third, fourth, fifth) : -1;
}

// Takes no parent widget, and returns 0 as well when the setting for this notice is off and
// nothing will be shown.
MARLO_EXPORT int showHasBeenSentToShareFolderDlg(const QString &fileId, const QString &linkGroupId,
    const QString &fileName, const QString &title)
{
    MarloSetUp *setUp = startSetUp();
    return setUp ? setUp->requestHasBeenSentToShareFolder(fileId, linkGroupId, fileName, title)
                 : -1;
}

namespace {

BOOL moduleEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    _XDllMainInit(instance, reason, reserved);
    MarloModule::instance()->setModuleHandle(instance);
    return TRUE;
}

// The loader runs this when the library is loaded: the process-attach call of the entry routine,
// with the library's load address as its instance handle.
__attribute__((constructor)) void attachModule()
{
    Dl_info info = {};
    HINSTANCE instance = nullptr;
    // The address of moduleEntry lies inside this library, so dladdr reports this library's base
    // and not the host program's. If the lookup fails, the handle stays null and the entry routine
    // still runs.
    if (dladdr(reinterpret_cast<const void *>(&moduleEntry), &info))
        instance = info.dli_fbase;
    moduleEntry(instance, DLL_PROCESS_ATTACH, nullptr);
}

} // namespace

// Does not pass through startSetUp(), so preloading a page neither wires the set-up object nor
// replaces its current request.
MARLO_EXPORT void PreloadBrowserContainer(const QString &pageKey, const QString &url, int implType,
    const QString &webViewName, QObject *beforeLoadReceiver, const QString &beforeLoadMethod,
    QObject *afterLoadReceiver, const QString &afterLoadMethod)
{
    preloadBrowserContainer(pageKey, url, implType, webViewName, beforeLoadReceiver,
        beforeLoadMethod, afterLoadReceiver, afterLoadMethod);
}

MARLO_EXPORT KxWebViewContainer *GetBrowserContainer(QString pageKey, QWidget *parent)
{
    return getBrowserContainer(pageKey, parent);
}

MARLO_EXPORT void UninitPreLoadMoudle()
{
    uninitPreLoadModule();
}
