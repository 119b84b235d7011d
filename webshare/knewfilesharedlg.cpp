#include "webshare/knewfilesharedlg.h"

KNewFileShareDlg::KNewFileShareDlg(QWidget *parent, const KShareFileInfo &record)
    : KLeastFormDlg(parent, record, tr("Orvix document sharing"))
{
    setObjectName(QStringLiteral("KNewFileShareDlg"));
    refreshText();
}

KNewFileShareDlg::~KNewFileShareDlg() = default;

void KNewFileShareDlg::setDlgSize(const QSize &size)
{
    onChangeDlgSize(size.width(), size.height());
}

void KNewFileShareDlg::setIsSharedFile(bool shared)
{
    sharedFile = shared;
    refreshText();
}

void KNewFileShareDlg::onCloseDlg()
{
    done(1);
}

void KNewFileShareDlg::onCloseClicked()
{
    onCloseDlg();
}

QStringList KNewFileShareDlg::extraLines() const
{
    return { QStringLiteral("Shared: %1").arg(sharedFile ? 1 : 0) };
}
