/*
 * Declares the link between the page's script calls and the friend picker: calls go down to the
 * handler, and the user's choice comes back up as signals.
 */
#pragma once

#include "zeqlite/kxwebviewasynjsobject.h"

#include <QPointer>

class KShare19FriendWebViewApiHandler;

// The friend page's object "share2019": hands the page's calls to its handler.
class KShare19FriendWebViewBridge : public KxWebViewAsynJSObject
{
    Q_OBJECT
public:
    KShare19FriendWebViewBridge(QObject *parent, KxWebViewJsApiRunner *runner);

    KShare19FriendWebViewApiHandler *handler() const;
    void initHandlers() override;

signals:
    void cancelBtnClick();
    void okBtnClick(
        const QStringList &removeIds, const QStringList &readIds, const QStringList &writeIds);
    void showAddContactsPage();

private:
    // The handler is a child of the bridge; the QPointer lets initHandlers() notice if it was
    // deleted earlier.
    QPointer<KShare19FriendWebViewApiHandler> apiHandler;
};
