/*
 * Hosts a picker's web page and brings it back after render-process crashes. The subclass has to
 * call setBridge before loadPage, which otherwise returns without loading; from then on a crash
 * signal from the container leads back into loadPage with the same bridge. The outcome of a load
 * goes to writeDebug and changes nothing else.
 */
#include "share19/kshare19pickerwebwidget.h"

#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewasynjsobject.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QStackedLayout>

namespace {

// Crashes answered by a reload in a widget's life.
const int crashReloadLimit = 4;

} // namespace

KShare19PickerWebWidget::KShare19PickerWebWidget(QWidget *parent, const QString &containerName)
    : QWidget(parent)
{
    container = new KxWebViewContainer(this, 0, containerName, 0, QStringLiteral("velmarimg"));
    connect(container, &KxWebViewContainer::browserCreated, this,
        &KShare19PickerWebWidget::onBrowserCreated);
    connect(container, &KxWebViewContainer::loadFinished, this,
        &KShare19PickerWebWidget::onLoadFinished);
    connect(container, &KxWebViewContainer::renderProcAbnormalTerminate, this,
        &KShare19PickerWebWidget::onWebViewAbnormalTerminate);
    layout = new QStackedLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (KxWebView *view = container->getWebView()) {
        layout->addWidget(view);
        layout->setCurrentWidget(view);
    }
}

KShare19PickerWebWidget::~KShare19PickerWebWidget()
{
    // The bridge goes first because the container is its runner. Both are guarded pointers, so one
    // that is already destroyed reads as null and its delete does nothing.
    delete bridge.data();
    delete container.data();
}

KxWebViewContainer *KShare19PickerWebWidget::webViewContainer() const
{
    return container;
}

void KShare19PickerWebWidget::setBridge(KxWebViewAsynJSObject *pageBridge)
{
    bridge = pageBridge;
}

void KShare19PickerWebWidget::loadPage()
{
    if (!bridge || !container)
        return;
    // A reload asks for the page address afresh and sets the script object again after the browser
    // is requested.
    container->createBrowser(pageUrl(), 1, 0, false);
    container->setJavaScriptObject(QStringLiteral("share2019"), bridge);
}

void KShare19PickerWebWidget::writeDebug(const QString &) const { }

void KShare19PickerWebWidget::onLoadFinished(bool ok)
{
    writeDebug(ok ? QStringLiteral("Succ") : QStringLiteral("Failed"));
}

void KShare19PickerWebWidget::onWebViewAbnormalTerminate(KxWebViewRenderProcessAbnormalTermination)
{
    writeDebug(QStringLiteral("onWebViewAbnormalTerminate"));
    // A successful load does not reset the count: crashes one to four reload the page, the fifth
    // does not.
    if (crashReloads >= crashReloadLimit)
        return;
    ++crashReloads;
    loadPage();
}

void KShare19PickerWebWidget::onBrowserCreated()
{
    if (container)
        container->focusInWebView(true);
}
