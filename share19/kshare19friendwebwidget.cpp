/*
 * Ties the friend page to its data and chooses the address to load. The constructor builds the
 * bridge, gives its handler a way back to this widget and relays its signals. The setters merely
 * store values, which the handler reads when the page asks for them.
 */
#include "share19/kshare19friendwebwidget.h"

#include "core/pageurls.h"
#include "core/settingsreaders.h"
#include "share19/kshare19friendwebviewapihandler.h"
#include "share19/kshare19friendwebviewbridge.h"
#include "zeqlite/webview/kxwebvieworiginpolicy.h"
#include "zeqlite/kxwebviewcontainer.h"

KShare19FriendWebWidget::KShare19FriendWebWidget(QWidget *parent)
    : KShare19PickerWebWidget(parent, QStringLiteral("kshare_19_friend_web_widget"))
{
    pageBridge = new KShare19FriendWebViewBridge(this, webViewContainer());
    // Without this the handler has no widget to read from and would answer with no texts and no
    // members.
    pageBridge->handler()->setWebWidget(this);
    setBridge(pageBridge);
    connect(pageBridge, &KShare19FriendWebViewBridge::cancelBtnClick, this,
        &KShare19FriendWebWidget::cancelBtnClick);
    connect(pageBridge, &KShare19FriendWebViewBridge::okBtnClick, this,
        &KShare19FriendWebWidget::okBtnClick);
    connect(pageBridge, &KShare19FriendWebViewBridge::showAddContactsPage, this,
        &KShare19FriendWebWidget::showAddContactsPage);
}

// Does not notify the page, so values set after it has asked stay unseen until it asks again.
void KShare19FriendWebWidget::setFileInfo(
    const QString &title, const QString &subTitle, const QString &picData)
{
    titleText = title;
    subTitleText = subTitle;
    picture = picData;
}

// The local page is the default. A configured address replaces it if it is not empty and passes
// the origin check; one that fails is dropped without an error.
QUrl KShare19FriendWebWidget::pageUrl() const
{
    const QString configured = readCloudSetting(QStringLiteral("share2019/KShare2019FriendUrl"));
    // A configured page gets the bridge only where a page may have it.
    QUrl url = pageAddress(
        localPagePath(QStringLiteral("mui/default/res/kshare19/web/share-contact.html")));
    // The check is made on the converted address, the same form that is then loaded, so both refer
    // to one target.
    if (!configured.isEmpty() && KxWebViewOriginPolicy::isTrustedPage(pageAddress(configured)))
        url = pageAddress(configured);
    writeDebug(QStringLiteral("first load webview"));
    writeDebug(QStringLiteral("webViewUrl: ") + url.toString());
    return url;
}

void KShare19FriendWebWidget::writeDebug(const QString &text) const
{
    if (isDebugLogEnabled())
        writeDebugLog(text);
}
