#pragma once

#include "core/ksharefileinfo.h"
#include "zeqlite/kxwebviewtypes.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QUrl>

class KCommonLoadingWidget;
class KLiteShadowBorderToFramelessWindow;
class KxWebViewContainer;
class QPainter;
class QRect;
class QStackedLayout;

// The frame painter of the share dialogs' shadow windows: a white rounded rectangle, no pen.
void paintShareDialogFrame(QPainter &painter, const QRect &rect, int radius, bool flag);
// The share dialogs' frame around a dialog: a white rounded window with a soft shadow.
KLiteShadowBorderToFramelessWindow *createShareDialogShadow(QWidget *dialog);

// The frameless, shadowed base of the dialogs that show one page of the local share web
// application: a loading page while the page loads, a 15000 ms time-out, the wording of a failed
// load and an optional error page, browser re-creation after render-process crashes, Escape,
// size and close requests from the page, and the end of the dialog on logout. The subclass
// gives the page's address and registers the page's bridge; the base registers none.
class KShareCommonDlg : public QDialog
{
    Q_OBJECT

public:
    // deferWebView: no container yet; the dialog pool calls initWebViewContainer later.
    KShareCommonDlg(QWidget *parent, const KShareFileInfo &fileInfo, bool deferWebView = false);
    ~KShareCommonDlg() override;

    // Takes a container the preload service prepared for the share page, or makes one; only
    // while the dialog has no container.
    void initWebViewContainer();
    KxWebViewContainer *webViewContainer() const;

    KShareFileInfo fileInfo() const;
    void setFileInfo(const KShareFileInfo &fileInfo);
    QString errorMsg() const;
    // Whether the record's calling application is one of the suite's office applications.
    bool isFromVuviroHost() const;
    void setDlgVisible(bool visible);
    static void moveToScreenCenter(QWidget *widget);

    void setVisible(bool visible) override;
    // Shows the dialog outside every screen for a moment, so that its window and web view have
    // drawn once before the first real show; any show or hide ends it at once.
    void showOffScreen();
    bool isShownOffScreen() const;

    virtual void loadUrl(const QString &url);
    virtual int showDlg();
    virtual void updateFileInfo(const KShareFileInfo &fileInfo);
    // The local file of the error page; empty for none.
    virtual QString errorPagePath();
    // The subclass's set-up; runs once, just before the dialog is first shown.
    virtual void init() = 0;
    virtual QString pageUrl() = 0;

signals:
    void sigCloseShareDialog();
    void sigBackToLastDialog();

    // Public: the openers and the pages' bridges ask for sizes and ends.
public slots:
    void onWebViewAbnormalTerminate(KxWebViewRenderProcessAbnormalTermination status);
    void onBrowserCreated();
    void onLoadFinished(bool ok);
    void onLoadStart();
    void onChromeWidgetWinMessage(
        unsigned int window, unsigned int message, unsigned int key, unsigned int extra);
    void onLoginStatusChange();
    void onTimeout();
    void onCloseShareDlg();
    void onBackToLastDialog();
    void onChangeDlgSize(int width, int height);
    void onHideDlg();

protected:
    void paintEvent(QPaintEvent *event) override;

    // The deferred set-up with a container the caller took (null: make one).
    void setUpWebViewContainer(KxWebViewContainer *taken);
    // True once per showing: a close request of a sub-dialog reaches its opener both as
    // sigCloseShareDialog and as finished, and the opener's close path runs for the first only.
    [[nodiscard]] bool beginClose();

    KxWebViewContainer *container = nullptr;
    KCommonLoadingWidget *loadingWidget = nullptr;
    QStackedLayout *stackedLayout = nullptr;
    bool renderCrashed = false;
    bool browserStarted = false;
    qint32 crashCount = 0;
    bool initialized = false;
    // The record; named apart from fileInfo(), which returns a copy of it.
    KShareFileInfo shareFileInfo;
    KLiteShadowBorderToFramelessWindow *shadow = nullptr;
    QString errorText;
    bool deferWebView = false;

private:
    bool closeStarted = false;
    bool shownOffScreen = false;
    QPoint placeBeforeOffScreen;
    bool placedBeforeOffScreen = false;
    qreal opacityBeforeOffScreen = 1.0;

    void endOffScreenShow();

    KxWebViewContainer *createContainer();
    void connectContainer();
    void createLoadingWidget();
    void showWebView();
    // The common error page, told to load the dialog's page again on retry; empty without it.
    QUrl crashErrorAddress();
};
