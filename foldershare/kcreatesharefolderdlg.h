#pragma once

#include "ui/kleastformdlg.h"

#include <QList>

// Least form: shows the parent folder or the files to send; the full web dialog replaces it.
class KCreateShareFolderDlg : public KLeastFormDlg
{
    Q_OBJECT
public:
    KCreateShareFolderDlg(QWidget *parent, const KShareFileInfo &record);
    ~KCreateShareFolderDlg() override;

    void setNseInfo(const QString &nseParentId, const QString &nseGroupId, const QString &nseHwnd);
    // 8 sends files into a new share folder; any other value creates one.
    void setMode(int mode);
    int mode() const { return dialogMode; }
    // Copies the records; the first becomes the dialog's record.
    void setSendFiles(const QList<KShareFileInfo *> &files);
    QList<KShareFileInfo> sendFiles() const { return filesToSend; }
    int cloudFileCount() const { return cloudFiles; }

    // Written directly by the opener.
    QString parentId = QStringLiteral("0");
    QString source = QStringLiteral("test");
    QString name;
    QString templateData;
    QString path;

protected:
    QStringList extraLines() const override;

private:
    int dialogMode = 0;
    QList<KShareFileInfo> filesToSend;
    int cloudFiles = 0;
    QString nseParent;
    QString nseGroup;
    QString nseWindow;
};
