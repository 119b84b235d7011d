/*
 * Helpers for dialogs that take turns in one place on the screen. One wires a page's bridge to its
 * dialog, and the other two swap opener and child by matching their horizontal centres and tops.
 */
#include "webshare/chaineddialogs.h"

#include "webshare/marlojshandler.h"

void connectPageRequests(KShareCommonDlg *dialog, MarloJsHandler *handler)
{
    QObject::connect(
        handler, &MarloJsHandler::sigCloseShareDlg, dialog, &KShareCommonDlg::onCloseShareDlg);
    QObject::connect(
        handler, &MarloJsHandler::sigBackToLastDlg, dialog, &KShareCommonDlg::onBackToLastDialog);
    QObject::connect(
        handler, &MarloJsHandler::sigChangeDlgSize, dialog, &KShareCommonDlg::onChangeDlgSize);
}

void placeChildAndHide(KShareCommonDlg *opener, KShareCommonDlg *child)
{
    const QRect here = opener->geometry();
    // An opener at x 100, 600 wide, and a child hinting 540 put the child at 100 + 300 - 270 =
    // 130.
    child->move(here.x() + here.width() / 2 - child->sizeHint().width() / 2, here.y());
    opener->setDlgVisible(false);
}

void returnFromChild(KShareCommonDlg *opener, KShareCommonDlg *child)
{
    if (child) {
        // The same sum backwards, so the opener follows a child that was moved meanwhile.
        opener->move(child->x() + child->sizeHint().width() / 2 - opener->geometry().width() / 2,
            child->y());
        child->setDlgVisible(false);
    }
    opener->setDlgVisible(true);
}
