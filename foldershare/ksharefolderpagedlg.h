#pragma once

#include "zeqlite/kxcommonwebwidget.h"

// What the share-folder creation dialogs (template, create-and-invite, template subtype) share:
// a frameless 800 x 440 window of its own that deletes itself on close, the folder pages' error
// and loading pages, the user's cookies, a reload on each of the first seven render-process
// crashes and a close on the eighth, and centring on the primary screen.
class KShareFolderPageDlg : public KxCommonWebWidget
{
    Q_OBJECT
public:
    explicit KShareFolderPageDlg(QWidget *parent);
    ~KShareFolderPageDlg() override;

    QSize sizeHint() const override;
    int crashReloadCount() const { return crashReloads; }

public slots:
    void onCefRenderProcAbnormalTerminate(int exitCode) override;
    void showWebWidget();
    void onCloseDlg();
    void moveWindowToScreenCenter();

protected:
    QString errorPageUrl() override;
    QWidget *createLoadingWidget() override;
    void initWebView() override;

private:
    int crashReloads = 0;
};
