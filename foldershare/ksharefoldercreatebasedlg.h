#pragma once

#include "ui/kleastformdlg.h"

// Least form of the base of the share-folder creation dialogs: shows the page parameters and
// the page it would load; the full web dialog replaces it. Deletes itself on close.
class KShareFolderCreateBaseDlg : public KLeastFormDlg
{
    Q_OBJECT
public:
    explicit KShareFolderCreateBaseDlg(QWidget *parent);
    ~KShareFolderCreateBaseDlg() override;

    void init(const QString &url, const QString &windowName, bool showLoading, int jsApiFlag = 0);
    void reload(const QString &url, const QString &windowName);

    // The four page parameters, in the order the opener writes them.
    QString parentId;
    QString path;
    QString pathId;
    QString extraParam;
    void setPageParams(
        const QString &first, const QString &second, const QString &third, const QString &fourth);

public slots:
    // Centres the dialog on the primary screen.
    void moveWindowToScreenCenter();
    void onCloseDlg();

protected:
    QStringList extraLines() const override;
};
