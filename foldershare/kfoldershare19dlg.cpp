#include "foldershare/kfoldershare19dlg.h"

#include <QPushButton>
#include <QVBoxLayout>

KFolderShare19Dlg::KFolderShare19Dlg(QWidget *parent)
    : KLeastFormDlg(parent, KShareFileInfo(), tr("Share folder"))
{
    confirmBtn = new QPushButton(tr("Share"), this);
    confirmBtn->setObjectName(QStringLiteral("confirmButton"));
    contentLayout()->addWidget(confirmBtn, 0, Qt::AlignRight);
    connect(confirmBtn, &QPushButton::clicked, this, &KFolderShare19Dlg::onConfirm);
}

KFolderShare19Dlg::~KFolderShare19Dlg() = default;

void KFolderShare19Dlg::init(const QString &groupId, const QString &fileId,
    const QString &folderName, const QString &folderPath, const QString &appName,
    qint64 fileSize, qint64 lastModifyTime, bool, qint64 tabId)
{
    record.groupId = groupId;
    setRecordFields(fileId, folderName, folderPath, appName, fileSize, lastModifyTime, tabId);
}

void KFolderShare19Dlg::setPositionOut(QPoint *position)
{
    positionOut = position;
}

void KFolderShare19Dlg::onConfirm()
{
    if (positionOut)
        *positionOut = frameGeometry().topLeft();
    done(1);
}
