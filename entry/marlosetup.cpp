/*
 * Carries one share request at a time from an export to an open dialog. A request method ends the
 * waits of the request before it, stores its arguments in members and emits LoginStatusReady;
 * onLoginStatusReady() then checks the login and, where required, the identity before
 * showDlgByRequest() picks the dialog. A new file share goes on asynchronously through method
 * list, file id and link information, and ends in a dialog or an upload. Open share dialogs are
 * kept in maps of guarded pointers, so a repeated request finds them. init() has to run before a
 * request, since it connects the signals that drive this path.
 */
#include "entry/marlosetup.h"

#include "classicshare/kfilesharingdlg.h"
#include "core/hostapphelpers.h"
#include "core/ksendfileitem.h"
#include "core/ksharecontext.h"
#include "core/marlomodule.h"
#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "core/sharerecords.h"
#include "core/uihelpers.h"
#include "entry/entrylog.h"
#include "foldershare/dpiscaledsize.h"
#include "foldershare/kcreatesharefolderdlg.h"
#include "foldershare/kfoldershare19dlg.h"
#include "foldershare/kfoldersharedlg20.h"
#include "foldershare/kfoldersharingdlg.h"
#include "foldershare/ksharefoldercreateandinvitedlg.h"
#include "foldershare/ksharefoldertemplatesubtypedlg.h"
#include "foldershare/ksharefoldertmpldlg.h"
#include "hux/huxi18n.h"
#include "hux/huxproduct.h"
#include "hux/kcmc.h"
#include "hux/kpluginssettings.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureidentityservice.h"
#include "services/modalchannel/kwindowmodal.h"
#include "share19/kshare19dlg.h"
#include "ui/kit/kitnotices.h"
#include "webshare/kinvitememberdlg.h"
#include "webshare/knewfilesharedlg.h"
#include "webshare/knewfileshareuploader.h"
#include "webshare/kpreloadcefcontainermgr.h"
#include "webshare/kpreloadfilesharedlg.h"
#include "webshare/kpreloadfilesharedlgmgr.h"
#include "webshare/ksenttosharefolderdlg.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kfpccomb.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kplugininfocollector.h"
#include "zeqlite/kxloggerlite.h"
#include "zeqlite/zeqlitesupport.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGenericArgument>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include "nubo_types.h"

#include <algorithm>

namespace {

const QString userCenter = QStringLiteral("usercenter");

// Reads the record afresh on each call, so a login or logout between two steps of a request is
// seen. Without a cloud service proxy the default-constructed record comes back.
KNuboIpcLoginCache readLoginRecord()
{
    KNuboIpcLoginCache cache;
    if (KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr())
        proxy->getUserLoginInfo(cache);
    return cache;
}

// A missing key gives a null string. Splitting that still yields one empty element, so an absent
// list counts as having length 1, not 0.
QString utf8Value(const std::map<std::string, std::string> &params, const char *key)
{
    const auto found = params.find(key);
    return found == params.end() ? QString() : QString::fromStdString(found->second);
}

// Removes every entry that refers to the dialog, and the entries whose dialog is gone.
template <class Dialog>
bool dropEntries(QMap<QString, QPointer<Dialog>> &registry, const QObject *dialog, bool firstOnly)
{
    bool removed = false;
    for (auto it = registry.begin(); it != registry.end();) {
        // Entries whose dialog is gone are removed whatever firstOnly says, and they do not count
        // towards the returned result.
        if (it.value().isNull()) {
            it = registry.erase(it);
        } else if (it.value() == dialog && (!firstOnly || !removed)) {
            // erase() returns the following entry, so the iterator is advanced by hand only in the
            // branch that keeps an entry.
            it = registry.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

// The live dialog under the key; an entry whose dialog is gone is dropped on the way.
template <class Dialog>
Dialog *liveEntry(QMap<QString, QPointer<Dialog>> &registry, const QString &key)
{
    const auto found = registry.find(key);
    if (found == registry.end())
        return nullptr;
    // QPointer turns null when its dialog is destroyed. Dropping the entry here cleans up after
    // dialogs that went away without passing through a close handler.
    if (found.value().isNull()) {
        registry.erase(found);
        return nullptr;
    }
    return found.value().data();
}

// The open dialog of the record: the one under its document id, else the one under its path.
template <class Dialog>
Dialog *openEntry(QMap<QString, QPointer<Dialog>> &byId, QMap<QString, QPointer<Dialog>> &byPath,
    const KShareFileInfo &record)
{
    // A dialog is filed under its path when its document had no id yet. The second lookup finds it
    // even if the new request already carries an id.
    if (Dialog *open = liveEntry(byId, record.fileId))
        return open;
    return liveEntry(byPath, record.filePath);
}

// Runs showDlg, which may end the dialog (and delete it) before it returns; true while it lives.
template <class Dialog> bool showDlgAndSurvive(Dialog *shown)
{
    QPointer<Dialog> dialog = shown;
    dialog->showDlg();
    return !dialog.isNull();
}

// Shows a dialog through showDlg and centres it while it lives.
template <class Dialog> bool showDlgCentred(Dialog *dialog)
{
    if (!showDlgAndSurvive(dialog))
        return false;
    Dialog::moveToScreenCenter(dialog);
    return true;
}

// Shows a dialog through showDlg and brings it to the front, except in an office host.
template <class Dialog> void showDlgAndRaise(Dialog *dialog, bool officeHost)
{
    // The survival check must stay first: it is what shows the dialog, in either kind of host, and
    // the pointer may be used afterwards only if it returned true.
    if (showDlgAndSurvive(dialog) && !officeHost)
        raiseWindow(dialog);
}

// Shows a page dialog centred and brings it to the front, except in an office host.
template <class Dialog> void showPageDlgCentred(Dialog *dialog, bool officeHost)
{
    dialog->show();
    dialog->moveWindowToScreenCenter();
    if (!officeHost)
        raiseWindow(dialog);
}

// Shows a web share dialog, with the request's page type when one is given.
template <class Dialog>
void presentShareDlg(Dialog *found, const QString *pageType, bool officeHost)
{
    // A null pageType keeps the type the dialog already has. A pointer to an empty string is
    // different: it overwrites the type with the empty one.
    if (pageType) {
        KShareFileInfo copy = found->fileInfo();
        copy.sharePageType = *pageType;
        found->setFileInfo(copy);
    }
    showDlgAndRaise(found, officeHost);
}

// Sizes a web share dialog for a shared document and files it under the record's id or path.
template <class Dialog>
void registerDialog(QMap<QString, QPointer<Dialog>> &byId, QMap<QString, QPointer<Dialog>> &byPath,
    const KShareFileInfo &record, Dialog *dialog, const QSize &size)
{
    // The size doubles as the mark of a shared document. QSize() is (-1, -1) and invalid, so the
    // dialog keeps its default size and is not flagged; QSize(540, 540) sets both.
    if (size.isValid()) {
        dialog->setDlgSize(size);
        dialog->setIsSharedFile(true);
    }
    // A dialog is filed under one key, the id before the path. With neither it still opens, but a
    // later request cannot find it.
    if (!record.fileId.isEmpty())
        byId.insert(record.fileId, dialog);
    else if (!record.filePath.isEmpty())
        byPath.insert(record.filePath, dialog);
}

// Builds the page dialog on the first request and reloads it on later ones; fill writes the
// request's fields in between.
template <class Dialog, class Fill>
void preparePageDlg(QPointer<Dialog> &slot, QWidget *parent, const QString &url,
    const QString &windowName, int width, int height, Fill fill)
{
    // Has to be read before the slot is filled, because it decides below whether the page must be
    // reloaded.
    const bool existed = !slot.isNull();
    if (!existed) {
        // The parent counts for the first request alone; a dialog that is reused keeps the parent
        // it was built with.
        slot = new Dialog(parent);
        slot->init(url, windowName, true, 0);
        slot->moveWindowToScreenCenter();
    }
    setDpiScaledFixedSize(slot, width, height);
    fill(slot.data());
    // A new dialog was given its address by init() and needs no second load. A reused one still
    // holds the page of the earlier request, so it is reloaded once the new fields are in place.
    if (existed)
        slot->reload(url, windowName);
}

} // namespace

MarloSetUp *MarloSetUp::instance()
{
    // Built on the first call, so the constructor's connections and the loading of the remote
    // switches happen then, ahead of init().
    static MarloSetUp setUp;
    return &setUp;
}

MarloSetUp::MarloSetUp()
{
    connect(KNuboIpcClient::instance(), &KNuboIpcClient::sigSupportNewShare, this,
        &MarloSetUp::onSupportNewShare);
    // A lookup that ends without a reply takes the road of a failed one.
    connect(&fileIdCall, &KAwaitedCall::lost, this, &MarloSetUp::onFileIdLost);
    connect(&linkInfoCall, &KAwaitedCall::lost, this, &MarloSetUp::onLinkInfoLost);
    // The context is marked as filled before the remote switches are read, and those may arrive
    // much later through onFpcCfgInited().
    KShareContext::instance()->markFilled();
    fpcCfgInit();
}

MarloSetUp::~MarloSetUp()
{
    // The send-file items are held as plain pointers that this object owns.
    clearSendFiles();
}

void MarloSetUp::setHostAppName(const QString &name)
{
    // The name is kept here and in the share context, and the two must agree, so request methods
    // set it through this function. Requests without an application name go on using the last one.
    hostAppName = name;
    KShareContext::instance()->setAppName(name);
}

bool MarloSetUp::addMobileDeviceEmergencySwitch() const
{
    // The value lives in the share context, where loadFpcSwitch() writes it. Until the
    // configuration arrives this returns the context's initial value.
    return KShareContext::instance()->addMobileDeviceSwitch;
}

bool MarloSetUp::crossAccountTransferEnabled() const
{
    return KShareContext::instance()->crossAccountTransferSwitch;
}

void MarloSetUp::init()
{
    if (initialized)
        return;
    // Set before the work starts, so a call that comes back in while the connections are being
    // made returns at once. A second round of connections would run each slot twice for one
    // signal.
    initialized = true;
    MarloModule::instance()->init();
    KNuboIpcClient *client = KNuboIpcClient::instance();
    client->initCloudSvrEvents();
    // A direct connection runs the gate inside the emit. A request method can therefore have
    // opened its dialog, and in an office host even have waited for it to close, before it
    // returns.
    connect(client, &KNuboIpcClient::LoginStatusReady, this, &MarloSetUp::onLoginStatusReady,
        Qt::DirectConnection);
    connect(client, &KNuboIpcClient::sigGetNuboVersionFinished, this,
        &MarloSetUp::onGetNuboVersionFinished, Qt::DirectConnection);
    // The event object is known here only as a QObject, so its signals are connected by text. A
    // renamed signal or slot still compiles and fails when the connection is made.
    if (QObject *events = client->ipcEventObject()) {
        connect(events, SIGNAL(LoginStatusChange()), this, SLOT(onNuboIpcLoginStatusChange()),
            Qt::DirectConnection);
        connect(events, SIGNAL(SocketConnected()), this, SLOT(onThriftSocketConnected()),
            Qt::DirectConnection);
    }
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    connect(identity, &KUserSecureIdentityService::sigIdentityStateUpdated, this,
        &MarloSetUp::onIdentityStateUpdated, Qt::DirectConnection);
    connect(identity, &KUserSecureIdentityService::sigIdentityStateError, this,
        &MarloSetUp::onIdentityStateError, Qt::DirectConnection);
    connect(identity, &KUserSecureIdentityService::sigVerificationFinish, this,
        &MarloSetUp::onVerificationFinish, Qt::DirectConnection);
    // As a single-shot timer, start() on a running countdown begins it again, so several triggers
    // close together lead to one timeout.
    identityTimer.setSingleShot(true);
    connect(&identityTimer, &QTimer::timeout, this, &MarloSetUp::onIdentityTimeOut);
    sentDlgTimer.setSingleShot(true);
    connect(
        &sentDlgTimer, &QTimer::timeout, this, &MarloSetUp::OnDelayShowSentToShareFolderDlgTimeout);
}

// ---- Requests ----

void MarloSetUp::beginRequest(RequestKind newKind, RequestCode newCode, QWidget *parent)
{
    // Only the kind, the code and the parent are replaced here, besides the waits ended below.
    // Fields such as source, parentId or templateData keep their old values, so a new request
    // method has to write those that its dialog reads.
    kind = newKind;
    code = newCode;
    parentWidget = parent;
    // The waits of the request this one replaces end with it.
    KNuboIpcClient::instance()->abandonMethodList();
    fileIdCall.abandon();
    linkInfoCall.abandon();
    identityWait = false;
}

void MarloSetUp::finishRequest()
{
    // The flag must be set before the emit, because onLoginStatusReady() ignores the signal
    // without it. That also makes stray emissions of the signal harmless to a request already
    // served.
    pending = true;
    emit KNuboIpcClient::instance()->LoginStatusReady();
}

void MarloSetUp::nameCaller()
{
    // Reads hostAppName, so it has to follow setHostAppName() in a request method.
    KUserSecureIdentityService::instance()->setAppName(hostAppName);
}

int MarloSetUp::requestFileShare(QWidget *parent, const QString &fileId, const QString &fileName,
    const QString &filePath, const QString &appName, qint64 fileSize, qint64 lastModifyTime,
    bool firstShowSetting, qint64 tabId, const QString &defaultSuffix, bool manualUpload,
    const QString &source, const QString &sharePageType, const QString &extData)
{
    beginRequest(FileKind, ShareCode, parent);
    this->fileId = fileId;
    this->fileName = fileName;
    this->filePath = filePath;
    setHostAppName(appName);
    this->fileSize = fileSize;
    this->lastModifyTime = lastModifyTime;
    this->firstShowSetting = firstShowSetting;
    this->tabId = tabId;
    this->defaultSuffix = defaultSuffix;
    this->manualUpload = manualUpload;
    this->source = source;
    this->sharePageType = sharePageType;
    this->extData = extData;
    nameCaller();
    pending = true;
    // Reset before the version is asked for. If the user turns out not to be logged in and no
    // answer has come by then, onLoginStatusReady() arranges another version query a second later,
    // which can repeat the login.
    versionAnswered = false;
    KNuboIpcClient::instance()->getNuboVersion();
    emit KNuboIpcClient::instance()->LoginStatusReady();
    return 0;
}

int MarloSetUp::requestFolderShare(QWidget *parent, const QString &groupId, const QString &fileId,
    const QString &folderName, const QString &folderPath, const QString &appName, qint64 fileSize,
    qint64 lastModifyTime, bool firstShowSetting, qint64 tabId)
{
    beginRequest(FolderKind, ShareCode, parent);
    this->groupId = groupId;
    this->fileId = fileId;
    // A folder's name and path go into the file fields, so makeShareFileInfo() and the dialogs'
    // init calls serve both kinds of request.
    fileName = folderName;
    filePath = folderPath;
    setHostAppName(appName);
    this->fileSize = fileSize;
    this->lastModifyTime = lastModifyTime;
    this->firstShowSetting = firstShowSetting;
    this->tabId = tabId;
    // This request brings no extra data. Left in place, the old value could point the network
    // toast at the window of an earlier request.
    extData.clear();
    nameCaller();
    finishRequest();
    return 0;
}

int MarloSetUp::requestFolderShare20(QWidget *parent, const QString &fileId, const QString &groupId,
    const QString &linkGroupId, const QString &folderName, const QString &folderPath,
    const QString &appName)
{
    beginRequest(FolderKind, InviteMemberCode, parent);
    setFolderRecord(fileId, groupId, linkGroupId, folderName, folderPath, appName);
    nameCaller();
    finishRequest();
    return 0;
}

int MarloSetUp::requestFolderShare20Plus(quintptr window, const KCreatedFolderInfo &folder,
    const QString &name, const QString &appName, const QMap<QString, QString> &params,
    const QString &type)
{
    // QWidget::find knows the widgets of this process alone, so a foreign handle gives no parent,
    // just as 0 does.
    QWidget *parent = window ? QWidget::find(WId(window)) : nullptr;
    // The name in the folder record is the fallback; onPageInviteMember() relies on it by passing
    // an empty name.
    const QString folderName = name.isEmpty() ? folder.name : name;
    requestFolderShare20Plus(parent, folder.folderId, folder.groupId, folder.linkGroupId,
        folderName, QString(), appName, params, type);
    return 0;
}

int MarloSetUp::requestFolderShare20Plus(QWidget *parent, const QString &fileId,
    const QString &groupId, const QString &linkGroupId, const QString &folderName,
    const QString &folderPath, const QString &appName, QMap<QString, QString> params,
    const QString &type)
{
    // The invite page is the default for an empty or unlisted type. "invite_member", which
    // onPageInviteMember() passes, arrives here that way.
    RequestCode pageCode = InviteMemberCode;
    if (type == QLatin1String("manage_member"))
        pageCode = ManageMemberCode;
    else if (type == QLatin1String("share"))
        pageCode = ShareCode;
    else if (type == QLatin1String("setting"))
        pageCode = FolderSettingCode;
    beginRequest(FolderKind, pageCode, parent);
    setFolderRecord(fileId, groupId, linkGroupId, folderName, folderPath, appName);
    source = params[QStringLiteral("source")];

    // The dialog is made before the login check so that the report values below have something to
    // be set on. It needs the record fields and the code already stored, and
    // openFolderShareDlg20() later finds it under the same file id.
    createFolderShareDlg20();

    if (KFolderShareDlg20 *dialog = liveEntry(folderDlgs20, fileId)) {
        QString process;
        QString pageType;
        QString templateId;
        QString pageSource = params.value(QStringLiteral("source"));
        // A process given by the caller wins, and page type and template id are taken along with
        // it. Otherwise the process follows from the page code, and for the member and setting
        // pages it stays empty unless the source below names one.
        if (!params.value(QStringLiteral("process")).isEmpty()) {
            process = params.value(QStringLiteral("process"));
            pageType = params.value(QStringLiteral("type"));
            templateId = params.value(QStringLiteral("moban_id"));
        } else if (code == ShareCode) {
            process = QStringLiteral("change");
        } else if (code == InviteMemberCode) {
            // Sources "new_page" and "sendasshare_list" both give "create", as the folder is being
            // made for this share; another source, such as "recent", gives "invite".
            const bool creating = pageSource == QLatin1String("new_page")
                || pageSource.startsWith(QLatin1String("sendasshare_"));
            process = creating ? QStringLiteral("create") : QStringLiteral("invite");
        }
        const QString separator = QStringLiteral("_nubosharefolder_");
        // Text in front of the separator overrides the process: "move_nubosharefolder_list" splits
        // into "move" and "list" and gives "move". The index must be above 0, so a source that
        // begins with the separator changes nothing. The source itself is reported whole.
        if (pageSource.indexOf(separator) > 0) {
            const QStringList parts = pageSource.split(separator);
            if (parts.size() > 1)
                process = parts.first();
        }
        dialog->setReportParams(process, pageType, templateId, QString(), pageSource);
    }

    nameCaller();
    finishRequest();
    return 0;
}

void MarloSetUp::setCancelShareInfo(const QString &text, bool showCanceled)
{
    // Kept until the next call and copied into the dialog when a cancel request prepares it, so
    // this must come before requestCancelShareFolder().
    cancelShareText = text;
    showSharingCanceled = showCanceled;
}

int MarloSetUp::requestCancelShareFolder(QWidget *parent, const QString &fileId,
    const QString &groupId, const QString &folderName, const QString &appName)
{
    beginRequest(FolderKind, CancelShareCode, parent);
    this->fileId = fileId;
    this->groupId = groupId;
    fileName = folderName;
    setHostAppName(appName);
    // Prepares the dialog before the login is known, from the fields stored above. It is not shown
    // until the request has passed the gate.
    createFolderShareDlg20();
    nameCaller();
    finishRequest();
    return 0;
}

int MarloSetUp::requestTransferShareFolderOwner(QWidget *parent, const QString &fileId,
    const QString &linkGroupId, const QString &folderName, bool flag, const QString &source,
    const QString &appName)
{
    beginRequest(FolderKind, TransferOwnerCode, parent);
    this->fileId = fileId;
    this->linkGroupId = linkGroupId;
    fileName = folderName;
    // makeShareFileInfo() copies the flag into the record, which is how it reaches the dialog.
    extraFlag = flag;
    this->source = source;
    setHostAppName(appName);
    createFolderShareDlg20();
    nameCaller();
    finishRequest();
    return 0;
}

int MarloSetUp::requestCreateShareFolder(
    QWidget *parent, const QString &parentId, const QString &source, const QString &templateData)
{
    beginRequest(FolderKind, CreateShareFolderCode, parent);
    this->parentId = parentId;
    this->source = source;
    this->templateData = templateData;
    // No dialog exists yet at this point; openCreateShareFolderDlg() builds a fresh one from the
    // stored fields once the gate is passed.
    finishRequest();
    return 0;
}

int MarloSetUp::requestShareFolderTemplate(QWidget *parent, const QString &parentId,
    const QString &source, const QString &parentPath, const QString &parentPathId,
    const QString &templateData, std::optional<bool> showCreate)
{
    beginRequest(FolderKind, ShareFolderTemplateCode, parent);
    this->parentId = parentId;
    this->source = source;
    this->parentPath = parentPath;
    this->parentPathId = parentPathId;
    this->templateData = templateData;
    // An empty optional means that the caller has no opinion, and the stored value stays. Testing
    // the optional and not its content lets an explicit false through.
    if (showCreate)
        this->showCreate = *showCreate;
    finishRequest();
    return 0;
}

int MarloSetUp::requestSendFileDlg(
    QWidget *parent, const std::map<std::string, std::string> &params)
{
    beginRequest(FolderKind, SendFileCode, parent);
    pending = true;
    // The items must be parsed before the emit, since the gate can open the dialog during it and
    // the dialog is filled from sendFiles.
    requestSendFile(params);
    emit KNuboIpcClient::instance()->LoginStatusReady();
    return 0;
}

void MarloSetUp::clearSendFiles()
{
    qDeleteAll(sendFiles);
    // qDeleteAll frees the items but leaves their pointers in the list, so the list must be
    // emptied as well.
    sendFiles.clear();
}

void MarloSetUp::requestSendFile(const std::map<std::string, std::string> &params)
{
    // The previous list goes first. If the new parameters turn out unusable, the request ends up
    // with no files and not with the old ones.
    clearSendFiles();
    setHostAppName(utf8Value(params, "appName"));
    source = utf8Value(params, "source");
    modalConnectName = utf8Value(params, "modalConnectName");

    const QChar bar = QLatin1Char('|');
    const QStringList paths = utf8Value(params, "filePath").split(bar);
    const QStringList ids = utf8Value(params, "fileId").split(bar);
    const QStringList groups = utf8Value(params, "groupId").split(bar);
    const QStringList names = utf8Value(params, "fileName").split(bar);
    const QStringList sizes = utf8Value(params, "fileSize").split(bar);

    // The four lists run in parallel: paths "/a|/b" need two ids, two groups and two names, even
    // if some are empty, as in "|7". On a mismatch no item is made, because the values could not
    // be matched to files.
    if (paths.size() == ids.size() && paths.size() == groups.size()
        && paths.size() == names.size()) {
        for (int i = 0; i < paths.size(); ++i) {
            auto *item = new KSendFileItem;
            item->filePath = paths.at(i);
            item->fileId = ids.at(i);
            item->groupId = groups.at(i);
            item->fileName = names.at(i);
            sendFiles.append(item);
        }
    }
    // Without items the single-file fields below are left alone, and openSendFileDlg() later opens
    // nothing.
    if (sendFiles.isEmpty())
        return;
    const KSendFileItem *first = sendFiles.first();
    filePath = first->filePath;
    fileId = first->fileId;
    groupId = first->groupId;
    fileName = first->fileName;
    // Sizes are optional. If their count differs, the items are left without the given sizes; if
    // it matches, an unreadable entry becomes 0, so "10|x" gives 10 and 0.
    if (sizes.size() == sendFiles.size()) {
        for (int i = 0; i < sendFiles.size(); ++i) {
            bool ok = false;
            const quint64 size = sizes.at(i).toULongLong(&ok);
            sendFiles.at(i)->fileSize = ok ? size : 0;
        }
    }
}

int MarloSetUp::requestCreateAndInvite(QWidget *parent, const QString &first, const QString &second,
    int width, int height, const QString &third, const QString &fourth)
{
    beginRequest(FolderKind, CreateAndInviteCode, parent);
    pending = true;
    // The page dialog is prepared right away but shown later, by showDlgByRequest(), after the
    // login check.
    preparePageDlg(createInviteDlg, parentWidget, shareFolderInviteUrl(),
        QStringLiteral("marlo_share_folder_invite_dlg"), width, height,
        [&](KShareFolderCreateAndInviteDlg *dialog) {
            dialog->setPageParams(first, second, third, fourth);
        });
    // The dialog may be one reused from an earlier request, which connectCreationPage() allows
    // for.
    connectCreationPage(createInviteDlg.data());
    emit KNuboIpcClient::instance()->LoginStatusReady();
    return 0;
}

int MarloSetUp::requestTemplateSubtype(QWidget *parent, const QString &first, const QString &second,
    const QString &third, const QString &fourth, const QString &fifth)
{
    beginRequest(FolderKind, TemplateSubtypeCode, parent);
    pending = true;
    // second is part of the address, so a reused dialog is reloaded with the page of the new
    // subtype.
    preparePageDlg(subtypeDlg, parentWidget, shareFolderTemplateUrl() + second,
        QStringLiteral("marlo_share_folder_template_subtype_dlg"), 498, 444,
        [&](KShareFolderTemplateSubTypeDlg *dialog) {
            dialog->setPageParams(first, third, fourth, fifth);
        });
    connectCreationPage(subtypeDlg.data());
    emit KNuboIpcClient::instance()->LoginStatusReady();
    return 0;
}

int MarloSetUp::requestHasBeenSentToShareFolder(const QString &fileId, const QString &linkGroupId,
    const QString &fileName, const QString &title)
{
    // Leaves before beginRequest(), so with the notice switched off the request in progress is not
    // replaced and its waits go on.
    if (!isSentToShareFolderShowEnabled())
        return 0;
    beginRequest(FolderKind, SentToShareFolderCode, nullptr);
    // One notice dialog is kept and reused. A further request before it is shown changes its
    // contents and does not add a second one.
    if (!sentDlg)
        sentDlg = new KSentToShareFolderDlg(nullptr);
    sentDlg->setParams(fileId, linkGroupId, fileName, title);
    finishRequest();
    return 0;
}

int MarloSetUp::requestInviteMember(QWidget *window, const QString &fileId,
    const QString &linkGroupId, const QString &folderName, const QString &folderId, int count)
{
    Q_UNUSED(window);
    // The invite keeps the window of the request before it.
    beginRequest(FolderKind, InviteAfterCreateCode, parentWidget);
    if (!inviteDlg)
        inviteDlg = new KInviteMemberDlg(parentWidget);
    inviteDlg->setParams(fileId, linkGroupId, folderName, folderId, count);
    nameCaller();
    finishRequest();
    return 0;
}

void MarloSetUp::setFolderRecord(const QString &fileId, const QString &groupId,
    const QString &linkGroupId, const QString &folderName, const QString &folderPath,
    const QString &appName)
{
    this->fileId = fileId;
    // Shared by the requests for the "20" folder dialog. The dialog is tracked by fileId, so this
    // has to run before the dialog is looked up or created.
    this->groupId = groupId;
    this->linkGroupId = linkGroupId;
    fileName = folderName;
    filePath = folderPath;
    setHostAppName(appName);
}

int MarloSetUp::setName(const QString &name)
{
    this->name = name;
    return 0;
}

int MarloSetUp::setNseExtraParam(
    const QString &nseParentId, const QString &nseGroupId, const QString &nseHwnd)
{
    this->nseParentId = nseParentId;
    this->nseGroupId = nseGroupId;
    this->nseHwnd = nseHwnd;
    return 0;
}

int MarloSetUp::showIdentityVerifyDialog(
    QWidget *parent, const QString &appName, const QString &scene)
{
    KUserSecureIdentityService::instance()->showVerifyDialog(parent, appName, scene);
    return 0;
}

void MarloSetUp::createPreloadShareDlg(QWidget *parent)
{
    if (KPreloadFileShareDlgMgr *pool = KPreloadFileShareDlgMgr::instance())
        pool->createPreloadDlg(parent);
}

// ---- Records ----

void MarloSetUp::makeShareFileInfo(KShareFileInfo &out)
{
    // The repaired name is written back to the member, not just to the record. Dialogs that take
    // the member directly after this call get the same name.
    fileName = repairShareFileName(fileName, filePath);
    fillRequestFields(out);
    out.fileName = fileName;
    out.fileSize = fileSize;
    out.fileId = fileId;
    out.groupId = groupId;
    out.filePath = filePath;
    // Worked out from the path for each record, so callers do not have to say whether the document
    // is local.
    out.isLocalFile = isLocalShareFile(filePath);
    out.extraFlag = extraFlag;
}

void MarloSetUp::fillRequestFields(KShareFileInfo &out) const
{
    // These fields belong to the request as a whole, so they are the same for a single document
    // and for each file of a send-file request. The callers add what belongs to one document.
    out.lastModifyTime = lastModifyTime;
    out.linkGroupId = linkGroupId;
    out.appName = hostAppName;
    out.source = source;
    out.tabId = QString::number(tabId);
    out.manualUpload = manualUpload;
    out.extData = extData;
    out.sharePageType = sharePageType;
}

void MarloSetUp::makeSendFileInfos(QList<KShareFileInfo *> &out)
{
    for (const KSendFileItem *item : qAsConst(sendFiles)) {
        // The records are allocated here and pass to the caller, which must delete them;
        // openSendFileDlg() does so.
        auto *record = new KShareFileInfo;
        fillRequestFields(*record);
        // The name is repaired in the record alone and the item keeps what the host sent.
        record->fileName = repairShareFileName(item->fileName, item->filePath);
        record->fileSize = qint64(item->fileSize);
        record->fileId = item->fileId;
        record->groupId = item->groupId;
        record->filePath = item->filePath;
        record->isLocalFile = isLocalShareFile(item->filePath);
        // The flag belongs to the transfer request, so it is not taken from the member, which may
        // still hold an earlier value.
        record->extraFlag = false;
        out.append(record);
    }
}

// ---- Login, version and identity gate ----

void MarloSetUp::onLoginStatusReady()
{
    if (!pending)
        return;
    // Cleared before anything is opened. A dialog can run its own event loop, and another
    // LoginStatusReady during it would otherwise open the same request again.
    pending = false;
    const KNuboIpcLoginCache login = readLoginRecord();
    if (login.isLogined) {
        const QString wanted = readCloudSettingValue(userCenter, QStringLiteral("shareIdentity"),
            hux::kcmc::support(QStringLiteral("NewShare")));
        // Two conditions must hold: the cloud setting reads exactly "true", and the support check
        // says no. Otherwise the dialog opens on the login alone.
        const bool identityWanted = wanted == QLatin1String("true") && !zeqlite::isSupported(8);
        bool needed = false;
        if (kind == FileKind) {
            needed = identityWanted;
        } else if (kind == FolderKind) {
            // The folder requests that have to pass the identity check. Cancelling a share, the
            // folder settings, the invitation after creation, the create-and-invite and subtype
            // pages and the sent notice are not listed and open straight away.
            static const QList<int> codes { ShareCode, InviteMemberCode, CreateShareFolderCode,
                ShareFolderTemplateCode, ManageMemberCode, SendFileCode, TransferOwnerCode };
            needed = identityWanted && codes.contains(code);
        }
        if (needed) {
            // Set before the state is asked for, so that an answer coming back at once already
            // finds the wait. The dialog is then opened by identitySceneGate().
            identityWait = true;
            KUserSecureIdentityService::instance()->requestIdentityState();
        } else {
            // An identity wait of a request that this one replaced must not open it again.
            identityWait = false;
            showDlgByRequest();
        }
        return;
    }

    // The request is put back in waiting. When the login changes, onNuboIpcLoginStatusChange()
    // emits the signal again and the stored fields carry on from here. loginRequested tells that
    // slot that the login was asked for by this object.
    pending = true;
    loginRequested = true;
    // An identity wait of an earlier request must not open this one before the login.
    identityWait = false;
    askLogin();
    // If no version answer has been recorded, the client may not be ready for the login call just
    // made. The version is then asked for after a second, and its answer repeats the login if it
    // is still needed.
    if (!versionAnswered) {
        QTimer::singleShot(1000, this, &MarloSetUp::onDelayGetNuboVersion);
        loginRetryArmed = true;
    }
}

void MarloSetUp::askLogin()
{
    // The entry point goes along as a tag. Application "cmdline" with source "explorer" gives
    // "bizSrc:file_rightmenu_send"; an unknown entry sends an empty text and not a bare "bizSrc:".
    const QString entry = bizSrcFromEntry(hostAppName, source);
    const QString extra = entry.isEmpty() ? QString() : QStringLiteral("bizSrc:%1").arg(entry);
    KNuboIpcClient::instance()->login(
        extra, KCloudSvrProxy::getAdTypeString(2), QStringLiteral("orvix"));
}

QString MarloSetUp::bizSrcFromEntry(const QString &appName, const QString &source)
{
    // The order decides when several tests match: the application name comes before the source, so
    // "StartMenu" with a source containing "tab_sendtomobile" gives "file_share". The last test
    // compares whole names, while those above it look for a part.
    if (appName.contains(QLatin1String("FileStatePanel")))
        return QStringLiteral("tag_share");
    if (appName.contains(QLatin1String("topRightShare")))
        return QStringLiteral("right_corner_share");
    if (appName.contains(QLatin1String("StartMenu")))
        return QStringLiteral("file_share");
    if (source.contains(QLatin1String("tab_sendtomobile")))
        return QStringLiteral("component_sendtophone");
    if (appName == QLatin1String("fileRClick")
        || (appName == QLatin1String("cmdline") && source == QLatin1String("explorer")))
        return QStringLiteral("file_rightmenu_send");
    return QString();
}

void MarloSetUp::onNuboIpcLoginStatusChange()
{
    // Login changes that this object did not ask for are ignored. Clearing the flag next makes one
    // login request answer to one change.
    if (!loginRequested)
        return;
    loginRequested = false;
    // Asking again after a change that brought no login would loop for as long as the record
    // stays unreadable.
    if (!readLoginRecord().isLogined) {
        endRequestWithoutLogin();
        return;
    }
    // The request is still pending from the failed first pass, so this emission takes it through
    // the gate again, now with a login.
    emit KNuboIpcClient::instance()->LoginStatusReady();
}

void MarloSetUp::endRequestWithoutLogin()
{
    // Both flags must go: pending would let a later signal revive the request, and an armed retry
    // would leave work for the next version answer.
    pending = false;
    loginRetryArmed = false;
    KxLoggerLite::writeInfo(entry::logTag,
        QStringLiteral("[MarloSetUp] the login changed but the user is not logged in; the "
                       "request ends"));
    showNetworkToast();
}

void MarloSetUp::onThriftSocketConnected()
{
    // A connected socket counts as an answer, so a request that finds no login from now on does
    // not start the one-second timer. The query below then leads to the login retry.
    versionAnswered = true;
    loginRetryArmed = true;
    KNuboIpcClient::instance()->getNuboVersion();
}

void MarloSetUp::onDelayGetNuboVersion()
{
    loginRetryArmed = true;
    KNuboIpcClient::instance()->getNuboVersion();
}

void MarloSetUp::onGetNuboVersionFinished(const QString &callId, const QString &version)
{
    Q_UNUSED(callId);
    Q_UNUSED(version);
    versionAnswered = true;
    // An answer without an armed retry is merely recorded. Without a cloud service proxy the retry
    // stays armed, so a later answer can still use it.
    if (!loginRetryArmed || !KNuboIpcClient::instance()->cloudSvr())
        return;
    // Only a request that still waits for its login asks for the page again.
    if (loginRequested && !readLoginRecord().isLogined)
        askLogin();
    loginRetryArmed = false;
}

// Returns true when the request needs no verification, because the identity is in order or the
// page is exempt. As a side effect it then opens the dialog of a waiting request. On false the
// wait is left standing for the caller to deal with.
bool MarloSetUp::identitySceneGate()
{
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    if (identity->state() != 1 && identity->needVerify()) {
        // Sharing, creating, template and send-file requests for folders are let through unless
        // the folder setting reads "true". A folder request with ShareCode and the setting at
        // "false" therefore opens although the identity is not verified.
        const bool folderExempt
            = readCloudSettingValue(
                  userCenter, QStringLiteral("folderShareIdentity"), QStringLiteral("false"))
                != QLatin1String("true")
            && kind == FolderKind
            && (code == ShareCode || code == CreateShareFolderCode
                || code == ShareFolderTemplateCode || code == SendFileCode);
        // The member page has a setting of its own and is let through when that reads something
        // other than "true". The two exemptions cover different codes, so one request cannot meet
        // both.
        const bool memberExempt = !folderExempt
            && readCloudSettingValue(
                   userCenter, QStringLiteral("manageMemberIdentity"), QStringLiteral("true"))
                != QLatin1String("true")
            && kind == FolderKind && code == ManageMemberCode;
        if (!folderExempt && !memberExempt)
            return false;
    }
    if (identityWait) {
        // The wait is cleared before the dialog opens, because a second identity answer during the
        // dialog's event loop would otherwise open it again.
        identityWait = false;
        showDlgByRequest();
    }
    return true;
}

void MarloSetUp::onIdentityStateUpdated()
{
    if (identitySceneGate())
        return;
    // Reached when verification is needed. Sources starting with "sendasshare_" get no
    // verification dialog from here, and neither does a state change that no request is waiting
    // for.
    if (source.startsWith(QLatin1String("sendasshare_")) || !identityWait)
        return;
    const KNuboIpcLoginCache login = readLoginRecord();
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    if (!identity->isVerified(login.userId))
        identity->showVerifyDialog(parentWidget, hostAppName, QStringLiteral("15"));
}

void MarloSetUp::onVerificationFinish()
{
    // Starting the timer again restarts the countdown, so several finish signals within a second
    // lead to one new query of the state.
    identityTimer.start(1000);
}

void MarloSetUp::onIdentityTimeOut()
{
    identityWait = false;
    KUserSecureIdentityService::instance()->requestIdentityState();
}

QPoint MarloSetUp::identityErrorToastPosition() const
{
    const QString text = tr("The network is abnormal. Please try again later.");
    QFont font = parentWidget ? parentWidget->font() : QFont();
    font.setPixelSize(KLiteStyle::dpiScaled(12));
    // The toast's width has to be known to centre it: a fixed part of 90 scaled pixels plus the
    // measured text. The text here must stay the same as in showNetworkToast(), or the toast sits
    // off centre.
    const int width = KLiteStyle::dpiScaled(90) + QFontMetrics(font).horizontalAdvance(text);
    const int offset = KLiteStyle::dpiScaled(100);

    if (parentWidget) {
        // Centred across the parent and 100 scaled pixels down, but not below its middle. At scale
        // 1, a parent at (100, 50) of 800 by 600 and a toast 400 wide give x = 100 + 200 = 300 and
        // y = 50 + 100 = 150; a height of 120 would give y = 50 + 60.
        const QPoint topLeft = parentWidget->mapToGlobal(QPoint(0, 0));
        return QPoint(topLeft.x() + (parentWidget->width() - width) / 2,
            topLeft.y() + std::min(offset, parentWidget->height() / 2));
    }

    // Text that is not a JSON object yields an empty object, so the handle becomes 0 and the next
    // source is tried. Going through a variant accepts the handle as a number or as a string.
    const QJsonObject extra = QJsonDocument::fromJson(extData.toUtf8()).object();
    qint64 handle = extra.value(QStringLiteral("hwnd")).toVariant().toLongLong();
    if (handle == 0) {
        const QString connectName = extra.value(QStringLiteral("connectName")).toString();
        const int tilde = connectName.indexOf(QLatin1Char('~'));
        // The handle is the part before the tilde, so "1234~main" gives 1234. A name without a
        // tilde, or one that starts with it, gives no handle.
        if (tilde > 0)
            handle = connectName.left(tilde).toLongLong();
    }
    // The host window of the handle, when it belongs to this process, gives the rectangle.
    const QWidget *window = handle != 0 ? QWidget::find(WId(handle)) : nullptr;
    if (window) {
        const QRect rect = window->frameGeometry();
        const int left = rect.x();
        const int right = rect.x() + rect.width();
        const int top = rect.y();
        const int bottom = rect.y() + rect.height();
        // The same placement as for a parent widget, written with edges: from 100 to 900 with a
        // toast of 400 gives (100 + 900 - 400) / 2 = 300.
        return QPoint((left + right - width) / 2, top + std::min(offset, (bottom - top) / 2));
    }
    return QPoint(0, 0);
}

void MarloSetUp::onIdentityStateError()
{
    // Logged out, the wait's request is gone with the login; a later answer must not open it.
    if (identityWait && !readLoginRecord().isLogined) {
        identityWait = false;
        KxLoggerLite::writeInfo(entry::logTag,
            QStringLiteral("[MarloSetUp] identity error after a logout; the request ends"));
    }
    // Shown whether or not a request was waiting. While the user is still logged in the wait is
    // kept, so a later identity answer can open the dialog after all.
    showNetworkToast();
}

void MarloSetUp::showNetworkToast()
{
    const QPoint position = identityErrorToastPosition();
    showToast(
        1, tr("The network is abnormal. Please try again later."), position.x(), position.y());
}

// ---- Remote switches ----

void MarloSetUp::fpcCfgInit()
{
    const QString operation = QStringLiteral("MarloSetUp::fpcCfgInit");
    KFpccomb *component = KFpccomb::getInstance();
    if (!component) {
        KxLoggerLite::writeError(
            entry::logTag, QStringLiteral("%1 : instance is nullpt").arg(operation));
        return;
    }
    if (!component->hasInitFinished()) {
        KxLoggerLite::writeInfo(
            entry::logTag, QStringLiteral("%1 : wait for fpccomb inited").arg(operation));
        // The leading 1 is what Qt's SLOT macro puts before a slot's signature. The text is
        // resolved at run time, so renaming the slot means changing it here too.
        component->addInitFinishedWatch(this, "1onFpcCfgInited(qint64)");
        return;
    }
    KxLoggerLite::writeInfo(
        entry::logTag, QStringLiteral("%1 : fpccomb has inited").arg(operation));
    // The configuration is ready, so it is read at once; in the waiting case onFpcCfgInited() does
    // the same two loads later.
    loadFpcAddMobileDevice();
    loadFpcCrossAccountTransfer();
}

void MarloSetUp::onFpcCfgInited(qlonglong value)
{
    Q_UNUSED(value);
    KxLoggerLite::writeInfo(entry::logTag,
        QStringLiteral("%1 : fpccomb notify inited")
            .arg(QStringLiteral("MarloSetUp::onFpcCfgInited")));
    loadFpcAddMobileDevice();
    loadFpcCrossAccountTransfer();
}

void MarloSetUp::loadFpcAddMobileDevice()
{
    loadFpcSwitch(0x3041, QStringLiteral("newshare_addMobileDevice_emergency_switch"),
        QStringLiteral("MarloSetUp::loadFpcAddMobileDevice"),
        QStringLiteral("%1 : newshare_addMobileDevice_emergency_switch error"),
        QStringLiteral("%1 : newshare_addMobileDevice_emergency_switch:%2"),
        KShareContext::instance()->addMobileDeviceSwitch);
}

void MarloSetUp::loadFpcCrossAccountTransfer()
{
    loadFpcSwitch(0x502d, QStringLiteral("crossAccountTransferSwitch"),
        QStringLiteral("MarloSetUp::loadFpcCrossAccountTransfer"),
        QStringLiteral("%1 : crossAccountTransfer_switch error"),
        QStringLiteral("%1 : crossAccountTransfer_switch:%2"),
        KShareContext::instance()->crossAccountTransferSwitch);
}

void MarloSetUp::loadFpcSwitch(int dataId, const QString &key, const QString &operation,
    const QString &errorText, const QString &valueText, bool &target)
{
    // Walks from the data to its first child and on to the value under the key. A step that finds
    // nothing logs it and returns, which leaves target as it was, so a missing configuration keeps
    // the value in force.
    KFpccomb *component = KFpccomb::getInstance();
    KFpccomb::ConfigurationData *data = component ? component->getData(dataId) : nullptr;
    if (!data) {
        // The host pushes this configuration only when it has one: its absence is no fault.
        KxLoggerLite::writeInfo(
            entry::logTag, QStringLiteral("%1 : fpcConfigurationData is nullptr").arg(operation));
        return;
    }
    const QList<KFpccomb::ConfigurationData *> children = data->childsData();
    if (children.isEmpty() || !children.first()) {
        KxLoggerLite::writeError(entry::logTag,
            QStringLiteral("%1 : childsData or childsData.first() is empty").arg(operation));
        return;
    }
    const QMap<QString, KFpccomb::Value> values = children.first()->valueMap();
    if (values.isEmpty()) {
        KxLoggerLite::writeError(
            entry::logTag, QStringLiteral("%1 : fpcValueMap is empty").arg(operation));
        return;
    }
    const auto found = values.constFind(key);
    if (found == values.constEnd() || !found.value().isValid()) {
        KxLoggerLite::writeError(entry::logTag, errorText.arg(operation));
        return;
    }
    target = found.value().toBool();
    KxLoggerLite::writeInfo(entry::logTag,
        valueText.arg(operation, target ? QStringLiteral("true") : QStringLiteral("false")));
}

// ---- Dispatcher ----

bool MarloSetUp::isOfficeHost() const
{
    // Goes by the name the latest request stored. The result decides whether classic dialogs block
    // and whether new windows are brought to the front.
    return isVuviroHostApp(hostAppName);
}

bool MarloSetUp::isNewShare() const
{
    // The setting is read once, on the first use, and holds until the process ends. Without an
    // entry the new share is on.
    static const bool newShare = [] {
        hux::KPluginsSettings settings;
        return settings.value(QStringLiteral("marlo/isNewShare"), true).toBool();
    }();
    return newShare;
}

void MarloSetUp::showDlgByRequest()
{
    switch (code) {
    case ShareCode:
    case FolderSettingCode:
    case InviteMemberCode:
    case ManageMemberCode:
        if (kind == FileKind) {
            if (isNewShare()) {
                // Opens nothing yet: the answer comes as sigSupportNewShare, and
                // onSupportNewShare() chooses between the new and the classic dialog.
                KNuboIpcClient::instance()->getMethodList();
            } else {
                openClassicShareDlg(false);
            }
        } else if (kind == FolderKind) {
            // With the new share off, a folder whose id is "0" goes directly to the sharing
            // dialog, while one with another id first gets the confirmation dialog.
            if (isNewShare())
                openFolderShareDlg20();
            else if (fileId == QLatin1String("0"))
                openFolderSharingDlg(false, QPoint());
            else
                openFolderShareConfirmDlg();
        }
        break;
    // These two have no classic counterpart here, so they use the "20" dialog even with the new
    // share switched off.
    case CancelShareCode:
    case TransferOwnerCode:
        if (kind == FolderKind)
            openFolderShareDlg20();
        break;
    case CreateShareFolderCode:
        openCreateShareFolderDlg();
        break;
    case ShareFolderTemplateCode:
        openShareFolderTmplDlg();
        break;
    case InviteAfterCreateCode:
        // The dialog was made when the request came in and may have been destroyed while the login
        // or identity was pending; then nothing opens.
        if (inviteDlg)
            showDlgAndRaise(inviteDlg.data(), isOfficeHost());
        break;
    case SendFileCode:
        openSendFileDlg();
        break;
    case CreateAndInviteCode:
    case TemplateSubtypeCode:
        if (code == CreateAndInviteCode && createInviteDlg)
            showPageDlgCentred(createInviteDlg.data(), isOfficeHost());
        else if (code == TemplateSubtypeCode && subtypeDlg)
            showPageDlgCentred(subtypeDlg.data(), isOfficeHost());
        break;
    case SentToShareFolderCode:
        // The notice appears a second later. A further notice within that second restarts the
        // countdown, so the shared dialog is shown once.
        sentDlgTimer.start(1000);
        break;
    }
}

int MarloSetUp::showClassicDialog(QDialog *dialog)
{
    // An office host blocks here until the dialog closes and gets its result. Elsewhere the call
    // returns 0 while the dialog is still open, so 0 says nothing about the user's choice.
    if (isOfficeHost())
        return dialog->exec();
    dialog->show();
    raiseWindow(dialog);
    return 0;
}

void MarloSetUp::onSupportNewShare(bool supported)
{
    // Only this object asks; an answer for a replaced request was abandoned with it.
    if (kind != FileKind)
        return;
    if (!supported) {
        openClassicShareDlg(false);
        return;
    }
    // A document that already has its id needs no lookup by path.
    if (!fileId.isEmpty()) {
        requestLinkInfo();
        return;
    }
    fileIdCall.start([this] {
        orvix::nubo::GetFileIdByFilePathArg arg;
        arg.currentFilePath = filePath.toStdString();
        // The reply slot is given by name, so renaming onGetFileIdByFilePath means changing this
        // text as well.
        return KNuboIpcClient::instance()->cloudSvr()->asynCallEx(
            QStringLiteral("getFileIdByFilePath"), QGenericArgument("GetFileIdByFilePathArg", &arg),
            this, QStringLiteral("onGetFileIdByFilePath"));
    });
}

void MarloSetUp::onGetFileIdByFilePath(bool ok, QString callId, GetFileIdByFilePathResult result)
{
    // A reply that the awaited call does not accept as its own is dropped before it can overwrite
    // the id of the present request.
    if (!fileIdCall.take(ok, callId))
        return;
    // A failed reply carries no id either: the document goes to the uploader.
    fileId = QString::fromStdString(result.fileId);
    if (fileId.isEmpty())
        showNewShareDlg(QSize());
    else
        requestLinkInfo();
}

void MarloSetUp::onFileIdLost()
{
    KxLoggerLite::writeInfo(entry::logTag,
        QStringLiteral("[MarloSetUp] no file id came for the document; it goes to the uploader"));
    // With an empty id showNewShareDlg() looks for a dialog open under the path and otherwise
    // starts the uploader.
    fileId.clear();
    showNewShareDlg(QSize());
}

void MarloSetUp::requestLinkInfo()
{
    linkInfoCall.start([this] {
        // The user id is read when the call is made and not when the request began, since a login
        // may have taken place in between.
        const KNuboIpcLoginCache login = readLoginRecord();
        orvix::nubo::GetLinkInfoArg arg;
        arg.userId = login.userId.toStdString();
        arg.fileId = fileId.toStdString();
        return KNuboIpcClient::instance()->cloudSvr()->asynCallEx(QStringLiteral("getLinkInfo"),
            QGenericArgument("GetLinkInfoArg", &arg), this, QStringLiteral("onGetLinkInfo"));
    });
}

void MarloSetUp::onLinkInfoLost()
{
    KxLoggerLite::writeInfo(entry::logTag,
        QStringLiteral("[MarloSetUp] no link information came; the dialog opens in its default "
                       "size"));
    showNewShareDlg(QSize());
}

void MarloSetUp::onGetLinkInfo(bool ok, QString callId, GetLinkInfoResult result)
{
    if (!linkInfoCall.take(ok, callId))
        return;
    // Success needs both the transport and the service to agree. The id from the reply then
    // replaces the request's, and the valid size also marks the dialog as one for a shared
    // document. In the other case the known id is kept and the dialog opens in its default size.
    if (ok && result.code == 0) {
        fileId = QString::fromStdString(result.fileId);
        showNewShareDlg(QSize(540, 540));
    } else {
        showNewShareDlg(QSize());
    }
}

void MarloSetUp::showNewShareDlg(const QSize &size)
{
    KShareFileInfo record;
    makeShareFileInfo(record);
    const bool preload = isPreloadEnabled(record);
    const bool officeHost = isOfficeHost();

    // The two kinds of dialog have separate maps, and just the one that fits the preload decision
    // is searched. A dialog found there is shown again and no second one is made for the document.
    if (!preload) {
        if (KNewFileShareDlg *open = openEntry(newShareDlgsById, newShareDlgsByPath, record)) {
            presentShareDlg(open, &sharePageType, officeHost);
            return;
        }
    } else if (KPreloadFileShareDlg *open = openEntry(preloadDlgsById, preloadDlgsByPath, record)) {
        presentShareDlg(open, &sharePageType, officeHost);
        return;
    }

    if (record.fileId.isEmpty()) {
        // A document without an id has to be uploaded before a dialog can be made. The wanted size
        // travels with the uploader and comes back with the finished record.
        auto *uploader = new KNewFileShareUploader(this, parentWidget, record, size);
        connect(uploader, &KNewFileShareUploader::sigFileUploadFinished, this,
            &MarloSetUp::onFileUploadFinished);
        uploader->startUploadCheck();
        return;
    }
    openFreshShareDlg(record, size, preload, &sharePageType);
}

void MarloSetUp::onFileUploadFinished(const KShareFileInfo &record, const QSize &size)
{
    // Works from the uploader's record and not from the members, which may belong to a newer
    // request by the time the upload ends.
    openShareDlgForRecord(record, size);
}

void MarloSetUp::openShareDlgForRecord(const KShareFileInfo &record, const QSize &size)
{
    // Whether a preloaded dialog can be used is decided anew, as the pool may have changed during
    // the upload. The null page type keeps the one in the record.
    openFreshShareDlg(record, size, isPreloadEnabled(record), nullptr);
}

void MarloSetUp::openFreshShareDlg(
    const KShareFileInfo &record, const QSize &size, bool preload, const QString *pageType)
{
    const bool officeHost = isOfficeHost();
    if (preload) {
        if (KPreloadFileShareDlg *taken = takePreloadShareDlg(parentWidget, record, size)) {
            presentShareDlg(taken, pageType, officeHost);
            return;
        }
    }
    // Also reached when preloading is on but the pool hands out no dialog, so the request still
    // gets an ordinary one.
    presentShareDlg(createNewFileShareDlg(parentWidget, record, size), pageType, officeHost);
}

bool MarloSetUp::isPreloadEnabled(const KShareFileInfo &record)
{
    if (!hux::product::getFuncSwitchState(QStringLiteral("SharePagePreLoadOpen3"), HUXRegInfo()))
        return false;
    KPreloadFileShareDlgMgr *pool = KPreloadFileShareDlgMgr::instance();
    const bool ready = pool && pool->hasReadyDlg();
    // An open preloaded dialog for the document counts even when the pool has none ready.
    // Otherwise showNewShareDlg() would search the other map, miss it and open a second dialog.
    if (openEntry(preloadDlgsById, preloadDlgsByPath, record))
        return true;
    return ready;
}

KNewFileShareDlg *MarloSetUp::createNewFileShareDlg(
    QWidget *parent, const KShareFileInfo &record, const QSize &size)
{
    auto *dialog = new KNewFileShareDlg(parent, record);
    // Queued, so the handler runs after the dialog's own closing code has returned to the event
    // loop.
    connect(
        dialog, &QDialog::finished, this, &MarloSetUp::onNewShareDlgClosed, Qt::QueuedConnection);
    registerDialog(newShareDlgsById, newShareDlgsByPath, record, dialog, size);
    return dialog;
}

KPreloadFileShareDlg *MarloSetUp::takePreloadShareDlg(
    QWidget *parent, const KShareFileInfo &record, const QSize &size)
{
    KPreloadFileShareDlgMgr *pool = KPreloadFileShareDlgMgr::instance();
    QPointer<KPreloadFileShareDlg> dialog = pool ? pool->takePreloadDlg(parent) : nullptr;
    if (!dialog) {
        KxLoggerLite::writeInfo(entry::logTag,
            QStringLiteral("[MarloSetUp] KPreloadFileShareDlgMgr getPreloadDlg null"));
        return nullptr;
    }
    // A dialog that goes back to the pool can be taken again with this connection still in place.
    // A plain connect would then run the close handler twice for one close.
    connect(dialog.data(), &KPreloadFileShareDlg::sigCloseDlg, this,
        &MarloSetUp::onPreloadShareDlgClosed, Qt::UniqueConnection);
    registerDialog(preloadDlgsById, preloadDlgsByPath, record, dialog.data(), size);
    dialog->setFileInfo(record);
    dialog->updateFileInfo(record);
    return dialog.data();
}

// Copies the request's folder values into the create and template dialogs, which have these
// members in common. It must run before they are shown.
template <class Dialog> void MarloSetUp::passFolderRequest(Dialog *dialog) const
{
    dialog->setNseInfo(nseParentId, nseGroupId, nseHwnd);
    dialog->source = source;
    dialog->name = name;
    dialog->parentId = parentId;
    dialog->templateData = templateData;
}

int MarloSetUp::openClassicShareDlg(bool infocFlag)
{
    if (kind != FileKind)
        return -1;
    // A visible classic dialog makes way for the new one: it disappears at once but is deleted
    // later, because its own code may still be running.
    if (classicDlg && classicDlg->isVisible()) {
        classicDlg->hide();
        classicDlg->deleteLater();
        classicDlg = nullptr;
    }
    QDialog *dialog = nullptr;
    if (hux::kcmc::support(QStringLiteral("IntranetVersion"))) {
        auto *classic = new KFileSharingDlg(parentWidget);
        classic->init(fileId, fileName, filePath, hostAppName, fileSize, lastModifyTime,
            firstShowSetting, tabId, QString());
        classic->setInfocFlag(infocFlag);
        connect(
            classic, &KFileSharingDlg::sigCloseShareDialog, this, &MarloSetUp::onShareDlgClosed);
        dialog = classic;
    } else {
        auto *native = new KShare19Dlg(parentWidget);
        native->init(fileId, fileName, filePath, hostAppName, fileSize, lastModifyTime, tabId);
        connect(native, &KShare19Dlg::sigCloseShareDialog, this, &MarloSetUp::onShareDlgClosed);
        dialog = native;
    }
    // Stored before it is shown. In an office host the next call blocks until the dialog closes,
    // and onShareDlgClosed() compares against this pointer during that time.
    classicDlg = dialog;
    return showClassicDialog(dialog);
}

int MarloSetUp::openFolderSharingDlg(bool infocFlag, const QPoint &position)
{
    auto *dialog = new KFolderSharingDlg(parentWidget);
    dialog->init(groupId, fileId, fileName, filePath, hostAppName, fileSize, lastModifyTime,
        firstShowSetting, tabId, defaultSuffix);
    // A null point means that no position was given, and QPoint(0, 0) counts as null too, so the
    // dialog then places itself.
    if (!position.isNull())
        dialog->setShowPosition(position);
    dialog->setInfocFlag(infocFlag);
    // Untracked, so it goes with its own close.
    connect(dialog, &KFolderSharingDlg::sigCloseShareDialog, dialog, &QObject::deleteLater);
    return showClassicDialog(dialog);
}

void MarloSetUp::openFolderShareConfirmDlg()
{
    auto *dialog = new KFolderShare19Dlg(parentWidget);
    dialog->init(groupId, fileId, fileName, filePath, hostAppName, fileSize, lastModifyTime,
        firstShowSetting, tabId);
    // It deletes itself once closed; for other applications it opens the sharing dialog itself.
    if (!isOfficeHost()) {
        showClassicDialog(dialog);
        return;
    }
    QPoint position(0, 0);
    // The dialog may delete itself on closing, which happens inside exec(), so it can be touched
    // afterwards only through this guard.
    QPointer<KFolderShare19Dlg> guard = dialog;
    dialog->setPositionOut(&position);
    const int result = dialog->exec();
    if (guard) {
        // The dialog holds the address of a local variable. If it outlives exec(), that address
        // must be taken back before this function returns.
        guard->setPositionOut(nullptr);
        guard->deleteLater();
    }
    // 1 is QDialog's accepted result: the sharing dialog then opens where the confirmation
    // reported its position. Another result ends the request.
    if (result == 1)
        openFolderSharingDlg(false, position);
}

void MarloSetUp::createFolderShareDlg20()
{
    KShareFileInfo record;
    makeShareFileInfo(record);
    // Folder dialogs are tracked by file id alone, so a second request for the same folder takes
    // over the open dialog with a new record, page type and size.
    KFolderShareDlg20 *dialog = liveEntry(folderDlgs20, record.fileId);
    if (dialog) {
        dialog->setFileInfo(record);
    } else {
        dialog = new KFolderShareDlg20(parentWidget, record);
        dialog->setNseInfo(nseParentId, nseGroupId, nseHwnd);
        folderDlgs20.insert(record.fileId, dialog);
        connect(dialog, &QDialog::finished, this, &MarloSetUp::onDlg20Closed, Qt::QueuedConnection);
    }
    dialog->setPageType(code);
    dialog->source = source;
    dialog->name = name;
    switch (code) {
    case ShareCode:
    case FolderSettingCode:
    case InviteMemberCode:
        if (code == ShareCode)
            dialog->setDlgSize(420, hux::i18n::internationalUi(1) ? 280 : 250);
        else if (code == FolderSettingCode)
            dialog->setDlgSize(480, 328);
        else
            dialog->setDlgSize(480, 311);
        dialog->queryCloudFileInfo();
        // Resets what a cancel request may have left in a dialog that is reused for the same
        // folder.
        dialog->setCancelShareInfo(QString(), true);
        break;
    case CancelShareCode:
        dialog->setDlgSize(420, 230);
        dialog->queryCloudFileInfo();
        // These come from setCancelShareInfo(), which the exports call before the request reaches
        // this point.
        dialog->setCancelShareInfo(cancelShareText, showSharingCanceled);
        break;
    case ManageMemberCode:
        dialog->setDlgSize(600, 541);
        break;
    case TransferOwnerCode:
        dialog->setDlgSize(600, 510);
        break;
    default:
        dialog->setDlgSize(420, 250);
        break;
    }
}

void MarloSetUp::openFolderShareDlg20()
{
    KShareFileInfo record;
    makeShareFileInfo(record);
    KFolderShareDlg20 *dialog = liveEntry(folderDlgs20, record.fileId);
    if (!dialog) {
        // A folder request that came without its dialog gets one now.
        createFolderShareDlg20();
        dialog = liveEntry(folderDlgs20, record.fileId);
        if (!dialog)
            return;
    }
    dialog->setFileInfo(record);
    // The page is loaded on each opening, after the login and identity checks, so a reused dialog
    // does not go on showing its earlier page.
    dialog->reload(dialog->buildPageUrl(), QStringLiteral("KFolderShareDlg20"));
    showPageDlgCentred(dialog, isOfficeHost());
}

void MarloSetUp::openCreateShareFolderDlg()
{
    KShareFileInfo record;
    makeShareFileInfo(record);
    // In contrast to the send-file dialog, this one is made anew for each request, and the former
    // one is closed first so that two are not open together.
    if (createFolderDlg) {
        createFolderDlg->close();
        createFolderDlg->deleteLater();
        createFolderDlg = nullptr;
    }
    auto *created = new KCreateShareFolderDlg(parentWidget, record);
    createFolderDlg = created;
    created->onChangeDlgSize(420, 250);
    passFolderRequest(created);
    // False means that the dialog ended while it was being shown; created may then point to a
    // deleted object and must not be used.
    if (!showDlgCentred(created))
        return;
    if (!isOfficeHost())
        raiseWindow(created);
}

void MarloSetUp::openSendFileDlg()
{
    QList<KShareFileInfo *> records;
    makeSendFileInfos(records);
    if (records.isEmpty())
        return;
    // Kept between requests; what changes from one to the next is set below. It starts with an
    // empty record because its files come through setSendFiles().
    if (!sendFileDlg)
        sendFileDlg = new KCreateShareFolderDlg(parentWidget, KShareFileInfo());
    QPointer<KCreateShareFolderDlg> dialog = sendFileDlg;
    dialog->onChangeDlgSize(420, 254);
    dialog->setMode(8);
    dialog->source = source;
    dialog->setSendFiles(records);
    dialog->parentId = parentId;
    // The records belong to this function and end here, before the dialog is shown, so
    // setSendFiles() must not hold on to the pointers.
    qDeleteAll(records);
    records.clear();
    if (!showDlgCentred(dialog.data()))
        return;
    raiseWindow(dialog);
    // The link to the modal channel is made once the dialog is up, and just for a modal dialog
    // whose request named a connection.
    if (!modalConnectName.isEmpty() && dialog->isModal())
        KWindowModal::instance()->addClientWidget(dialog, modalConnectName, nullptr, 3000, true);
}

void MarloSetUp::openShareFolderTmplDlg()
{
    // The parent folder and the create flag travel in the address: parentId "42" with showCreate
    // set gives "?parentid=42&showCreate=1".
    QString query = QStringLiteral("?parentid=%1").arg(parentId);
    if (showCreate)
        query += QStringLiteral("&showCreate=1");
    preparePageDlg(tmplDlg, parentWidget, shareFolderPageUrl(ShareFolderTemplateCode) + query,
        QStringLiteral("marlo_share_folder_template"), 660, 480,
        [this](KShareFolderTmplDlg *dialog) {
            passFolderRequest(dialog);
            dialog->path = parentPath;
            dialog->pathId = parentPathId;
        });
    // The dialog is reused between requests. The unique connection keeps one invitation from
    // starting several requests.
    connect(tmplDlg.data(), &KShareFolderTmplDlg::sigInviteMember, this,
        &MarloSetUp::onPageInviteMember, Qt::UniqueConnection);
    // Not centred again: preparePageDlg() did that when it built the dialog, so a reopened one
    // stays where the user moved it.
    tmplDlg->show();
    if (!isOfficeHost())
        raiseWindow(tmplDlg);
}

void MarloSetUp::connectCreationPage(KShareFolderCreateBaseDlg *dialog)
{
    // Called after each preparation, often with the same dialog, so both connections are unique
    // and a signal reaches its slot once.
    connect(dialog, &KShareFolderCreateBaseDlg::sigInviteMember, this,
        &MarloSetUp::onPageInviteMember, Qt::UniqueConnection);
    connect(dialog, &KShareFolderCreateBaseDlg::sigShowIdentityDlg, this,
        &MarloSetUp::onPageShowIdentityDlg, Qt::UniqueConnection);
}

void MarloSetUp::onPageInviteMember(KCreatedFolderInfo folder, QMap<QString, QString> params)
{
    init();
    // The page has no window handle or name to give, so the share dialog gets no parent and takes
    // its title name from the folder record. The type leads to the invite page.
    requestFolderShare20Plus(
        quintptr(0), folder, QString(), QString(), params, QStringLiteral("invite_member"));
}

void MarloSetUp::onPageShowIdentityDlg()
{
    init();
    showIdentityVerifyDialog(nullptr, QString(), QString());
}

void MarloSetUp::OnDelayShowSentToShareFolderDlgTimeout()
{
    // The dialog can have been destroyed during the one-second delay.
    if (!sentDlg)
        return;
    KSentToShareFolderDlg *dialog = sentDlg;
    if (showDlgCentred(dialog))
        raiseWindow(dialog);
}

// ---- Closing ----

void MarloSetUp::onNewShareDlgClosed()
{
    // sender() is set while the slot runs for a signal. Called directly, or by another kind of
    // object, the cast gives null and nothing is touched.
    auto *dialog = qobject_cast<KNewFileShareDlg *>(sender());
    if (!dialog)
        return;
    // The dialog may be filed under an id or a path and the handler does not know which, so both
    // maps are cleared of it before it is deleted.
    dropEntries(newShareDlgsById, dialog, false);
    dropEntries(newShareDlgsByPath, dialog, false);
    dialog->deleteLater();
}

void MarloSetUp::onPreloadShareDlgClosed(bool killed)
{
    auto *dialog = qobject_cast<KPreloadFileShareDlg *>(sender());
    if (!dialog)
        return;
    // The entries go before the dialog returns to the pool; otherwise a later request for the same
    // document would take the pooled dialog for an open one.
    dropEntries(preloadDlgsById, dialog, true);
    dropEntries(preloadDlgsByPath, dialog, true);
    // Closed normally, the dialog is handed back for reuse and must not be deleted. A killed one
    // can no longer be used and takes the way below.
    if (!killed) {
        if (KPreloadFileShareDlgMgr *pool = KPreloadFileShareDlgMgr::instance())
            pool->returnDlg(dialog);
        return;
    }
    KPreloadCefContainerMgr *containers = KPreloadCefContainerMgr::instance();
    // The container is identified by its address, so it has to be removed while the dialog can
    // still name it.
    if (containers && dialog->webViewContainer())
        containers->removeContainer(quint64(quintptr(dialog->webViewContainer())));
    dialog->deleteLater();
    KxLoggerLite::writeInfo(entry::logTag,
        QStringLiteral("[KPreloadFileShareDlgMgr] webView killed and preload shareDlg deleted"));
}

void MarloSetUp::onDlg20Closed()
{
    auto *dialog = qobject_cast<KFolderShareDlg20 *>(sender());
    if (!dialog)
        return;
    // Removes the folder's entry, so the next request for the same file id builds a new dialog
    // instead of reusing one that is about to be deleted.
    dropEntries(folderDlgs20, dialog, false);
    dialog->deleteLater();
}

void MarloSetUp::onShareDlgClosed()
{
    // A replaced dialog that reports late must not take the current one with it.
    QObject *dialog = sender();
    if (!dialog)
        return;
    // The sender is deleted whether or not it is the current dialog; deletion waits for the event
    // loop because the dialog is still emitting its signal.
    dialog->deleteLater();
    if (classicDlg == dialog)
        classicDlg = nullptr;
}
