#pragma once

#include <QWidget>

class KxWebViewContainer;
class QStackedLayout;

// A widget that shows one web page: a web-view container and a loading widget in a stacked
// layout. Subclasses give the page's bridge (createJsApi), the error page and the loading
// widget, and react to the load's end, render-process crashes and key messages.
class KxCommonWebWidget : public QWidget
{
    Q_OBJECT

public:
    enum CloseReason {
        CloseByUser = 0,
        CloseByEscapeKey = 1,
        CloseByPage = 2,
    };
    Q_ENUM(CloseReason)

    explicit KxCommonWebWidget(QWidget *parent = nullptr);
    ~KxCommonWebWidget() override;

    // The first load: builds the view (initWebView) and the bridge (createJsApi, registered as
    // "clientAPI") once, then loads the page; showLoading puts the loading widget in front.
    void init(const QString &url, const QString &windowName, bool showLoading, int jsApiFlag = 0);
    // A later load into the same view, the loading widget in front.
    void reload(const QString &url, const QString &windowName);

    KxWebViewContainer *webViewContainer() const;
    QWidget *loadingWidget() const;
    QObject *jsApi() const;
    QString windowName() const;

    // The name under which createJsApi's bridge is registered with the page.
    static QString defaultJsApiName();

public slots:
    virtual void onLoadedFinished(bool ok);
    virtual void onCefRenderProcAbnormalTerminate(int exitCode);
    virtual void onCefWidgetWinMessage(
        unsigned int window, unsigned int message, unsigned int key, unsigned int extra);

protected:
    // The page's bridge; owned by this widget from then on. Null: the page gets none.
    virtual QObject *createJsApi();
    // A local page shown when a load fails; empty: none.
    virtual QString errorPageUrl();
    virtual QWidget *createLoadingWidget();
    // Creates the container and puts its view and the loading widget in the layout.
    virtual void initWebView();
    // Puts the user's cookies into the container; the plain form puts none (the add-on sets them).
    virtual void updateUserInfoCookie();
    virtual void closeWindow(CloseReason reason);

    void showLoadingWidget();
    void showWebView();

private:
    KxWebViewContainer *container = nullptr;
    QWidget *loading = nullptr;
    QStackedLayout *stack = nullptr;
    QObject *api = nullptr;
    QString name;
    int apiFlag = 0;
};
