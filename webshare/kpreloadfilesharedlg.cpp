#include "webshare/kpreloadfilesharedlg.h"

#include <QCloseEvent>

KPreloadFileShareDlg::KPreloadFileShareDlg(QWidget *parent, const KShareFileInfo &record)
    : KLeastFormDlg(parent, record, tr("Orvix document sharing"))
{
    setObjectName(QStringLiteral("KPreloadFileShareDlg"));
    refreshText();
}

KPreloadFileShareDlg::~KPreloadFileShareDlg() = default;

int KPreloadFileShareDlg::showDlg()
{
    notifyShown(true);
    setDlgVisible(true);
    if (firstShowPending) {
        firstShowPending = false;
        if (isFromVuviroHost()) {
            setModal(true);
            exec();
        }
    }
    return 0;
}

void KPreloadFileShareDlg::updateFileInfo(const KShareFileInfo &)
{
    refreshText();
}

void KPreloadFileShareDlg::setDlgSize(const QSize &size)
{
    onChangeDlgSize(size.width(), size.height());
}

void KPreloadFileShareDlg::setIsSharedFile(bool shared)
{
    sharedFile = shared;
    refreshText();
}

void KPreloadFileShareDlg::setupBridge()
{
    bridgeSetUp = true;
}

bool KPreloadFileShareDlg::reloadIfNeeded()
{
    // Without a page nothing ever reports a finished preload.
    return false;
}

void KPreloadFileShareDlg::notifyShown(bool shown)
{
    emit sigNotifyToWeb(shown ? QStringLiteral("event.newFileShare.showShareDialog")
                              : QStringLiteral("event.newFilseShare.hideDialog"),
        QStringLiteral("{\"callstatus\":\"ok\"}"));
}

void KPreloadFileShareDlg::closeEvent(QCloseEvent *event)
{
    emit sigCloseDlg(renderCrashed());
    QDialog::closeEvent(event);
}

QStringList KPreloadFileShareDlg::extraLines() const
{
    return { QStringLiteral("Shared: %1").arg(sharedFile ? 1 : 0) };
}

void KPreloadFileShareDlg::onCloseClicked()
{
    onCloseDlg();
}

void KPreloadFileShareDlg::onCloseDlg()
{
    emit sigCloseDlg(renderCrashed());
}
