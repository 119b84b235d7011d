#pragma once

#include "ui/kleastformdlg.h"

#include <QPoint>

// Least form: shows the record; the full dialog replaces it.
class KFileSharingDlg : public KLeastFormDlg
{
    Q_OBJECT
public:
    explicit KFileSharingDlg(QWidget *parent);
    ~KFileSharingDlg() override;

    void init(const QString &fileId, const QString &fileName, const QString &filePath,
        const QString &appName, qint64 fileSize, qint64 lastModifyTime, bool firstShowSetting,
        qint64 tabId, const QString &defaultSuffix);
    void setInfocFlag(bool flag);
    void setShowPosition(const QPoint &position);

    bool firstShowSetting() const { return showSettingFirst; }
    QString defaultSuffix() const { return suffix; }
    bool infocFlag() const { return infoc; }
    QPoint showPosition() const { return position; }

protected:
    void showEvent(QShowEvent *event) override;
    QStringList extraLines() const override;

private:
    bool showSettingFirst = false;
    QString suffix;
    bool infoc = false;
    QPoint position;
    bool shownOnce = false;
};
