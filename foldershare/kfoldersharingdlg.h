#pragma once

#include "ui/kleastformdlg.h"

#include <QPoint>

// Least form: shows the folder's record and reports its show and close; the full dialog, built
// on the classic file-share dialog, replaces it.
class KFolderSharingDlg : public KLeastFormDlg
{
    Q_OBJECT
public:
    explicit KFolderSharingDlg(QWidget *parent);
    ~KFolderSharingDlg() override;

    void init(const QString &groupId, const QString &fileId, const QString &folderName,
        const QString &folderPath, const QString &appName, qint64 fileSize, qint64 lastModifyTime,
        bool firstShowSetting, qint64 tabId, const QString &defaultSuffix);
    void setInfocFlag(bool flag);
    void setShowPosition(const QPoint &position);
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
    bool showSettingFirst = false;
    QString suffix;
    bool infoc = false;
    QPoint position;
    bool shownOnce = false;
};
