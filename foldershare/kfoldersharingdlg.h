#pragma once

#include "classicshare/kfilesharingdlg.h"

// Least form: shows the folder's record and reports its show and close; the full dialog
// replaces it.
class KFolderSharingDlg : public KFileSharingDlg
{
    Q_OBJECT
public:
    explicit KFolderSharingDlg(QWidget *parent);
    ~KFolderSharingDlg() override;

    void init(const QString &groupId, const QString &fileId, const QString &folderName,
        const QString &folderPath, const QString &appName, qint64 fileSize, qint64 lastModifyTime,
        bool firstShowSetting, qint64 tabId, const QString &defaultSuffix);
    // A file id of "0": the folder is not shared yet.
    bool isShared() const { return shared; }

protected:
    // The first show reports the folder dialog's mask; finishing reports its close.
    void showEvent(QShowEvent *event) override;
    QStringList extraLines() const override;

private:
    void onFinished();

    bool shared = false;
    bool maskReported = false;
};
