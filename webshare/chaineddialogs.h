#pragma once

#include "core/ksharefileinfo.h"
#include "ui/ksharecommondlg.h"

#include <QSharedPointer>

class MarloJsHandler;

// The share pages that open another page in their own place and come back to it.

// The page's requests to close, to go back and to resize go to the dialog.
void connectPageRequests(KShareCommonDlg *dialog, MarloJsHandler *handler);

// The dialog an opener opens in its place; a child window of the opener for an office host only.
template <typename Dialog>
QSharedPointer<Dialog> makeChainedDialog(KShareCommonDlg *opener, const KShareFileInfo &fileInfo)
{
    return QSharedPointer<Dialog>(
        new Dialog(opener->isFromVuviroHost() ? opener : nullptr, fileInfo),
        [](Dialog *dialog) { delete dialog; });
}

// The child's way back goes to the receiver's back and its close request to the receiver's
// close; its end closes the opener.
template <typename Receiver>
void connectChainedDialog(KShareCommonDlg *opener, KShareCommonDlg *child, Receiver *receiver,
    void (Receiver::*back)(), void (Receiver::*close)())
{
    QObject::connect(child, &KShareCommonDlg::sigBackToLastDialog, receiver, back);
    QObject::connect(child, &KShareCommonDlg::sigCloseShareDialog, receiver, close);
    QObject::connect(child, &QDialog::finished, opener, &KShareCommonDlg::onCloseShareDlg);
}

// The child's way back goes to the opener's back slot; its close and its end close the opener.
template <typename Opener>
void connectChainedDialog(Opener *opener, KShareCommonDlg *child, void (Opener::*back)())
{
    connectChainedDialog<Opener>(opener, child, opener, back, &Opener::onCloseShareDlg);
}

// Puts child at the opener's top, centred on it, and hides the opener.
void placeChildAndHide(KShareCommonDlg *opener, KShareCommonDlg *child);
// Puts the opener back where child stands, hides child and shows the opener; no child: shows it.
void returnFromChild(KShareCommonDlg *opener, KShareCommonDlg *child);
