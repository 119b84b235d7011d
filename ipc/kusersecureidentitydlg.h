#pragma once

#include "zeqlite/iwebviewcontainerfactory.h"
#include "zeqlite/kxwebviewtypes.h"

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QTimer>

class KUserSecureLoadingView;
class KxCefPluginState;
class KxDlgTitleWidget;
class KxWebViewContainer;
class QStackedLayout;

// The frameless window in which the user verifies the identity on a page of the cloud service.
// A loading view shows until the page is ready; a local error page follows a failed load or
// 6000 ms without one. The page reaches the dialog as "clientAPI", through jsAsynCall and the
// few slots of pageMethods() only.
class KUserSecureIdentityDlg : public QDialog, public IWebViewContainerFactory
{
    Q_OBJECT

public:
    KUserSecureIdentityDlg(QWidget *parent, const QString &appName);
    ~KUserSecureIdentityDlg() override;

    // The calling application's name before ":" (the whole name without one).
    QString appName() const { return hostAppName; }
    // The part after ":" (the whole name without one).
    QString entry() const { return entryName; }
    // The methods the page may call.
    static QStringList pageMethods();

    KxWebViewContainer *mainWebView() const { return mainView; }
    KxWebViewContainer *errorWebView() const { return errorView; }
    // The loading view, or the widget of the web view shown now.
    QWidget *shownView() const;
    QWidget *loadingWidget() const;

    KxWebViewContainer *createWebViewContainer() override;

signals:
    void mainUrlRequested();
    void identityFinished();

public slots:
    void jsAsynCall(QString text);
    void onCloseDlg();
    void onSetDlgSize(QSize size);
    void onUpdateMainUrl(QString url);
    void onCloseBtnPressed();

protected slots:
    void onWebViewLoadFinished(bool ok);
    void onWebViewLoadFailed();
    void onWebViewLoadWaitTimeout();
    void onWebViewReloadPage();
    void onWebViewChromeWinMsg(
        unsigned int window, unsigned int message, unsigned int key, unsigned int extra);
    void onWebViewAbnormalTerminate(KxWebViewRenderProcessAbnormalTermination status);
    void onLinkClickedEvent(const KxWebViewClickedContext &context);
    void onOtherShareDlgNeedShow();
    void onLoginStatusChange();
    void onNuboIpcLoginStatusChange();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void initUi();
    void initMainView();
    void initErrorView();
    void resetTitle();
    void showView(QWidget *view);
    void centreOnParent();
    void sendIdentityInfo(bool finished, int number);
    KxWebViewContainer *newContainer();

    QStackedLayout *stack = nullptr;
    KxDlgTitleWidget *titleWidget = nullptr;
    KxWebViewContainer *mainView = nullptr;
    KxWebViewContainer *errorView = nullptr;
    KUserSecureLoadingView *loadingView = nullptr;
    KxCefPluginState *pluginState = nullptr;
    bool mainLoaded = false;
    QString hostAppName;
    QString entryName;
    bool loadFailed = false;
    bool dragging = false;
    QPoint dragOffset;
    QTimer loadWait;
};
