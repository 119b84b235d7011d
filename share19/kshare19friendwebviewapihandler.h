#pragma once

#include "zeqlite/kxwebviewjsapihandler.h"

#include <QPointer>
#include <QStringList>

class KShare19FriendWebWidget;

// The friend page's methods of "share2019": what the page shows, and the user's choice.
class KShare19FriendWebViewApiHandler : public KxWebViewJSApiHandler
{
    Q_OBJECT
public:
    explicit KShare19FriendWebViewApiHandler(QObject *parent = nullptr);

    void setWebWidget(KShare19FriendWebWidget *widget);
    QString reloadCallbackName() const { return callbackName; }

    // The lists a "link_members" choice asks for: ids to remove, to give view and to give edit.
    [[nodiscard]] static QList<QStringList> memberChoice(const QVariant &linkMembers);

signals:
    void cancelBtnClick();
    void okBtnClick(
        const QStringList &removeIds, const QStringList &readIds, const QStringList &writeIds);
    void showAddContactsPage();

public slots:
    void setReloadDataCallback(KxWebViewJSContext &context);
    void getCurrentFriendInfo(KxWebViewJSContext &context);
    void cancelButtonClick(KxWebViewJSContext &context);
    void okButtonClick(KxWebViewJSContext &context);
    void openAddContacts(KxWebViewJSContext &context);

private:
    QPointer<KShare19FriendWebWidget> webWidget;
    QString callbackName;
};
