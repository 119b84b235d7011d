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

// The child's way back goes to the opener's back slot; its close and its end close the opener.
template <typename Opener>
void connectChainedDialog(Opener *opener, KShareCommonDlg *child, void (Opener::*back)())
{
    QObject::connect(child, &KShareCommonDlg::sigBackToLastDialog, opener, back);
    QObject::connect(
        child, &KShareCommonDlg::sigCloseShareDialog, opener, &KShareCommonDlg::onCloseShareDlg);
    QObject::connect(child, &QDialog::finished, opener, &KShareCommonDlg::onCloseShareDlg);
}

// Puts child at the opener's top, centred on it, and hides the opener.
void placeChildAndHide(KShareCommonDlg *opener, KShareCommonDlg *child);
// Puts the opener back where child stands, hides child and shows the opener; no child: shows it.
void returnFromChild(KShareCommonDlg *opener, KShareCommonDlg *child);
