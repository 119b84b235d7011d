#pragma once

#include "ui/kleastformdlg.h"

// Least form: shows the parent folder and the page it would load; the full web dialog replaces
// it. Deletes itself on close.
class KShareFolderTmplDlg : public KLeastFormDlg
{
    Q_OBJECT
public:
    explicit KShareFolderTmplDlg(QWidget *parent);
    ~KShareFolderTmplDlg() override;

    void setNseInfo(const QString &nseParentId, const QString &nseGroupId, const QString &nseHwnd);
    void init(const QString &url, const QString &windowName, bool showLoading, int jsApiFlag = 0);
    void reload(const QString &url, const QString &windowName);

    // Written directly by the opener.
    QString parentId;
    QString source;
    QString name;
    QString path;
    QString pathId;
    QString templateData;

public slots:
    // Centres the dialog on the primary screen.
    void moveWindowToScreenCenter();

protected:
    QStringList extraLines() const override;

private:
    QString nseParent;
    QString nseGroup;
    QString nseWindow;
};
