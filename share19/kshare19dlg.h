#pragma once

#include "ui/kleastformdlg.h"

// Least form: shows the record; the full dialog replaces it.
class KShare19Dlg : public KLeastFormDlg
{
    Q_OBJECT
public:
    explicit KShare19Dlg(QWidget *parent);
    ~KShare19Dlg() override;

    void init(const QString &fileId, const QString &fileName, const QString &filePath,
        const QString &appName, qint64 fileSize, qint64 lastModifyTime, qint64 tabId);
};
