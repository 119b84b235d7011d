#pragma once

#include "ui/kleastformdlg.h"

// Least form: shows the sent document; the full dialog replaces it. Deletes itself on close.
class KSentToShareFolderDlg : public KLeastFormDlg
{
    Q_OBJECT
public:
    explicit KSentToShareFolderDlg(QWidget *parent);
    ~KSentToShareFolderDlg() override;

    void setParams(const QString &fileId, const QString &linkGroupId, const QString &fileName,
        const QString &title);

private slots:
    void onCloseDlg();

protected:
    QStringList extraLines() const override;

private:
    QString fileId;
    QString linkGroupId;
    QString fileName;
    QString title;
};
