#pragma once

#include "foldershare/kcreatedfolderinfo.h"
#include "nuboipc/nuboipcrecords.h"

#include <QString>

#include <json/value.h>

#include <map>
#include <string>

class KAwaitedCall;
class KxCommonWebWidget;
class KxWebViewContainer;
class QObject;
class QWidget;

// What the share-folder creation pages (template, create-and-invite, subtype) share: the
// login answer, the two cloud requests and the handling of the creation reply and of crashes.

// "logined", "userid", "orvixkey", "nickname", "usertype", "avatar" of the logged-in user.
void fillUserLoginInfo(Json::Value &result);

// Asks the cloud process, through call, to create the share folder under the parent; the reply
// goes to the receiver's onCreateLinkFolderFinishes.
void sendCreateLinkFolder(
    KAwaitedCall &call, const QString &parentId, const QString &folderName, QObject *receiver);

// The page's "createLinkFolderFinished" object for a "createLinkFolder" reply; on "ok" the
// created folder is written to folder, otherwise folder is left as it was.
[[nodiscard]] QString createLinkFolderAnswer(
    const NuboIpcResult &reply, KCreatedFolderInfo &folder, const QString &type, bool withType);
// The page's "createLinkFolderFinished" object for a creation that got no reply: a failure the
// page shows, so that the user may try again.
[[nodiscard]] QString createLinkFolderLostAnswer(const QString &type, bool withType);

// Asks the cloud process to open the share folder just created; nothing is awaited.
void sendOpenNewShareFolder(const std::map<std::string, std::string> &argMap);

// A request that awaits no reply still leaves a trace when it could not be sent.
void logWhenNotSent(const QString &method, const QString &callId);

// "path" + "\" + name and "pathId" + "\0@" + link group id (backslash, zero, at sign).
QString createdFolderPath(const QString &parentPath, const KCreatedFolderInfo &folder);
QString createdFolderPathId(const QString &parentPathId, const KCreatedFolderInfo &folder);

// A page the folder dialogs may load or reload: one of the module's own local pages (a file
// path or address) or a page on the cloud services' domains.
[[nodiscard]] bool isModuleOrCloudPage(const QString &url);

// The local network-error page of the folder pages.
QString folderNetworkErrorPage();
QWidget *createFolderLoadingWidget(QWidget *parent);

// The seven first render-process crashes of a page reload it, each counted in crashReloads; false
// on the eighth, when the caller closes the page's window.
[[nodiscard]] bool reloadAfterCrash(KxWebViewContainer *container, int &crashReloads);
// Hands the widget's view's render-process crashes to its onCefRenderProcAbnormalTerminate.
void connectRenderProcessCrash(KxCommonWebWidget *widget);

// True when the host's account proxy reports nobody logged in; false without a proxy.
[[nodiscard]] bool cloudUserLoggedOut();

// Centres the window on the primary screen.
void moveToPrimaryScreenCenter(QWidget *widget);
