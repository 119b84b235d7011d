/*
 * Shows a web page in a stack of two layers, a loading panel and the web view. The first init
 * builds the container, the stack and the bridge object, then starts the page; later calls reuse
 * them. When a load finishes, the web view comes to the front, and after a failed load the error
 * page, if there is one, is loaded into it.
 */
#include "zeqlite/kxcommonwebwidget.h"

#include "zeqlite/kxcommonloadingwidget.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QFileInfo>
#include <QStackedLayout>

namespace {

QUrl pageUrl(const QString &text)
{
    // A bare path is a local file, its query and fragment kept; anything else is an address.
    if (text.isEmpty() || !QFileInfo(text).isAbsolute() || text.contains(QLatin1String("://")))
        return QUrl(text);
    const int queryAt = text.indexOf(QLatin1Char('?'));
    const int fragmentAt = text.indexOf(QLatin1Char('#'));
    // Cuts at whichever of the two marks comes first: "/a/b.html?x=1#top" gives the path
    // "/a/b.html", the query "x=1" and the fragment "top". Left in the path, fromLocalFile would
    // take the marks as part of the file name.
    int cut = queryAt < 0 ? fragmentAt : (fragmentAt < 0 ? queryAt : qMin(queryAt, fragmentAt));
    if (cut < 0)
        return QUrl::fromLocalFile(text);
    QUrl url = QUrl::fromLocalFile(text.left(cut));
    const QString rest = text.mid(cut);
    if (rest.startsWith(QLatin1Char('?'))) {
        const int hash = rest.indexOf(QLatin1Char('#'));
        // A length of -1 takes the rest of the text when no fragment follows.
        url.setQuery(rest.mid(1, hash < 0 ? -1 : hash - 1), QUrl::TolerantMode);
        if (hash >= 0)
            url.setFragment(rest.mid(hash + 1), QUrl::TolerantMode);
    } else {
        // The fragment came first, so a question mark after it belongs to the fragment.
        url.setFragment(rest.mid(1), QUrl::TolerantMode);
    }
    return url;
}

} // namespace

KxCommonWebWidget::KxCommonWebWidget(QWidget *parent)
    : QWidget(parent)
{ }

KxCommonWebWidget::~KxCommonWebWidget()
{
    // Deleted here whether or not createJsApi gave it a parent; a QObject that has one leaves it
    // when deleted.
    delete api;
}

QString KxCommonWebWidget::defaultJsApiName()
{
    return QStringLiteral("clientAPI");
}

void KxCommonWebWidget::init(
    const QString &url, const QString &windowName, bool showLoading, int jsApiFlag)
{
    // Set before initWebView, which hands both values to the new container.
    name = windowName;
    apiFlag = jsApiFlag;
    if (!container) {
        initWebView();
        // The bridge object is made once and set before the page starts to load below.
        if (container && !api) {
            api = createJsApi();
            if (api)
                container->setJavaScriptObject(defaultJsApiName(), api);
        }
    }
    if (!container)
        return;
    if (showLoading)
        showLoadingWidget();
    // A later init finds the browser already made and only loads the new address in it.
    if (container->isBrowserCreated())
        container->loadURL(pageUrl(url));
    else
        container->createBrowser(pageUrl(url), 1, 0, false);
}

void KxCommonWebWidget::reload(const QString &url, const QString &windowName)
{
    // Before the first init there is nothing to reload, so this acts as an init that shows the
    // loading panel.
    if (!container) {
        init(url, windowName, true, apiFlag);
        return;
    }
    name = windowName;
    showLoadingWidget();
    container->loadURL(pageUrl(url));
}

KxWebViewContainer *KxCommonWebWidget::webViewContainer() const
{
    return container;
}

QWidget *KxCommonWebWidget::loadingWidget() const
{
    return loading;
}

QObject *KxCommonWebWidget::jsApi() const
{
    return api;
}

QString KxCommonWebWidget::windowName() const
{
    return name;
}

QObject *KxCommonWebWidget::createJsApi()
{
    return nullptr;
}

QString KxCommonWebWidget::errorPageUrl()
{
    return QString();
}

QWidget *KxCommonWebWidget::createLoadingWidget()
{
    return new KxCommonLoadingWidget(this);
}

void KxCommonWebWidget::initWebView()
{
    if (container)
        return;
    container = new KxWebViewContainer(this, 0, name, apiFlag, QStringLiteral("velmarimg"));
    connect(
        container, &KxWebViewContainer::loadFinished, this, &KxCommonWebWidget::onLoadedFinished);
    connect(container, &KxWebViewContainer::chromeWidgetWinMessage, this,
        &KxCommonWebWidget::onCefWidgetWinMessage);
    stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    loading = createLoadingWidget();
    // Added before the web view: a stacked layout makes its first widget the current one, so the
    // panel shows until another is chosen.
    if (loading)
        stack->addWidget(loading);
    if (container->getWebView())
        stack->addWidget(container->getWebView());
}

void KxCommonWebWidget::updateUserInfoCookie() { }

void KxCommonWebWidget::closeWindow(CloseReason reason)
{
    Q_UNUSED(reason);
    // close() hides the widget and deletes it only with Qt::WA_DeleteOnClose set; otherwise the
    // container stays and a later reload can use it.
    close();
}

void KxCommonWebWidget::showLoadingWidget()
{
    if (stack && loading)
        stack->setCurrentWidget(loading);
}

void KxCommonWebWidget::showWebView()
{
    if (stack && container && container->getWebView())
        stack->setCurrentWidget(container->getWebView());
}

void KxCommonWebWidget::onLoadedFinished(bool ok)
{
    if (!ok && container) {
        const QString errorPage = errorPageUrl();
        // The comparison ends the chain when the error page itself fails to load; without it each
        // failure would load that page again.
        if (!errorPage.isEmpty() && pageUrl(errorPage) != container->loadedUrl())
            container->loadURL(pageUrl(errorPage));
    }
    // Runs after a failed load too, so the loading panel does not stay in front.
    showWebView();
}

void KxCommonWebWidget::onCefRenderProcAbnormalTerminate(int exitCode)
{
    Q_UNUSED(exitCode);
}

void KxCommonWebWidget::onCefWidgetWinMessage(
    unsigned int window, unsigned int message, unsigned int key, unsigned int extra)
{
    Q_UNUSED(window);
    Q_UNUSED(extra);
    // Key 27 counts only together with this one message; the widget then closes with the Escape
    // reason, and other messages are ignored.
    if (message == 0x0101 && key == 27)
        closeWindow(CloseByEscapeKey);
}
