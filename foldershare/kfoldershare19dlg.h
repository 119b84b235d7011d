#pragma once

#include "ui/kleastformdlg.h"

#include <QPoint>

class QPushButton;

// Least form: shows the folder with Share and Close buttons; the full dialog replaces it.
class KFolderShare19Dlg : public KLeastFormDlg
{
    Q_OBJECT
public:
    explicit KFolderShare19Dlg(QWidget *parent);
    ~KFolderShare19Dlg() override;

    void init(const QString &groupId, const QString &fileId, const QString &folderName,
        const QString &folderPath, const QString &appName, qint64 fileSize, qint64 lastModifyTime,
        bool firstShowSetting, qint64 tabId);
    // Confirming writes the dialog's top-left corner there and ends the dialog with 1.
    void setPositionOut(QPoint *position);
    QPushButton *confirmButton() const { return confirmBtn; }

private slots:
    void onConfirm();

private:
    QPoint *positionOut = nullptr;
    QPushButton *confirmBtn = nullptr;
};
