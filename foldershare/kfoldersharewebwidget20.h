#pragma once

#include "zeqlite/kxcommonwebwidget.h"

#include <QPointer>

class KFolderShareDlg20;

// The web widget inside the folder-share dialog: its hooks build the folder page's bridge and
// hand the load's end, render-process crashes and close requests to the dialog.
class KFolderShareWebWidget20 : public KxCommonWebWidget
{
    Q_OBJECT

public:
    explicit KFolderShareWebWidget20(KFolderShareDlg20 *dialog);

    // Puts the web view in front of the loading widget.
    void showPage();

public slots:
    void onLoadedFinished(bool ok) override;
    void onCefRenderProcAbnormalTerminate(int exitCode) override;
    void onCefWidgetWinMessage(
        unsigned int window, unsigned int message, unsigned int key, unsigned int extra) override;

protected:
    QObject *createJsApi() override;
    QString errorPageUrl() override;
    QWidget *createLoadingWidget() override;
    void initWebView() override;
    void closeWindow(CloseReason reason) override;

private:
    QPointer<KFolderShareDlg20> dialog;
};
