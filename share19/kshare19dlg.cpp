#include "share19/kshare19dlg.h"

KShare19Dlg::KShare19Dlg(QWidget *parent)
    : KLeastFormDlg(parent, KShareFileInfo(), tr("Share"))
{
    setObjectName(QStringLiteral("KShare19Dlg"));
}

KShare19Dlg::~KShare19Dlg() = default;

void KShare19Dlg::init(const QString &fileId, const QString &fileName, const QString &filePath,
    const QString &appName, qint64 fileSize, qint64 lastModifyTime, qint64 tabId)
{
    setRecordFields(fileId, fileName, filePath, appName, fileSize, lastModifyTime, tabId);
}
