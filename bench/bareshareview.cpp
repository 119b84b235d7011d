/*
 * Builds a web view by hand and wires its page to the native bridge: a script injected into the
 * page defines clientAPI, whose calls cross the web channel to BareShareBridge and come back as
 * promises. The constructor sets up channel and script before it starts the load. A view can then
 * be shown normally, or first for a moment off-screen. Views share one browser profile.
 */
#include "bareshareview.h"

#include "baresharebridge.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

// As long as the add-on's pre-show, far outside any screen in the same place.
const int offScreenShowMs = 300;
const QPoint offScreenPosition(-20000, -20000);

// The page's "clientAPI": call(method, args) gives a promise of the answer, on(event, callback)
// hears what the native side pushes.
const char clientScript[] = R"(
(function () {
    var bridge = new Promise(function (resolve) {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            resolve(channel.objects.bridge);
        });
    });
    var listeners = {};
    bridge.then(function (b) {
        b.pushed.connect(function (name, payload) {
            (listeners[name] || []).forEach(function (callback) { callback(payload); });
        });
    });
    window.clientAPI = {
        call: function (method, args) {
            return bridge.then(function (b) {
                return new Promise(function (resolve) {
                    b.call(String(method), JSON.stringify(args || {}), function (answer) {
                        resolve(JSON.parse(answer));
                    });
                });
            });
        },
        on: function (name, callback) { (listeners[name] = listeners[name] || []).push(callback); }
    };
})();
)";

// Kept in memory only, as the add-on's own views are, so that neither side gains a disk cache.
QWebEngineProfile *memoryProfile()
{
    static QPointer<QWebEngineProfile> profile;
    // The application owns the profile, so the QPointer turns null when it goes, and a later call
    // makes a new one.
    if (!profile)
        profile = new QWebEngineProfile(QCoreApplication::instance());
    return profile;
}

QString channelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The order matters: clientScript uses QWebChannel, which the library text before it defines.
    return QString::fromUtf8(file.readAll()) + QString::fromUtf8(clientScript);
}

} // namespace

BareShareView::BareShareView(const QUrl &url, const QSize &size)
    : view(new QWebEngineView(this))
    , shareBridge(new BareShareBridge(this))
{
    setFixedSize(size);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);

    auto *page = new QWebEnginePage(memoryProfile(), view);
    auto *channel = new QWebChannel(page);
    // clientScript looks the object up as channel.objects.bridge, so both names must stay the
    // same.
    channel->registerObject(QStringLiteral("bridge"), shareBridge);
    page->setWebChannel(channel);
    QWebEngineScript script;
    script.setSourceCode(channelScript());
    // Runs before the page's own scripts, so that they find clientAPI; the main world is the one
    // they share.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    page->scripts().insert(script);
    view->setPage(page);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) { loaded = ok; });
    // Comes last, so that this first document already has the script, the channel and the
    // loadFinished handler.
    page->load(url);
}

BareShareView::~BareShareView()
{
    // The page goes before its view.
    delete view->page();
}

QWebEnginePage *BareShareView::page() const
{
    return view->page();
}

void BareShareView::showOffScreen()
{
    // Also covers a pre-show still running, so a second call starts no second timer.
    if (isVisible())
        return;
    shownOffScreen = true;
    const QPoint place = pos();
    // Without a window manager in between, nothing moves the window back onto a screen.
    setWindowFlag(Qt::BypassWindowManagerHint, true);
    setWindowOpacity(0.0);
    move(offScreenPosition);
    show();
    QTimer::singleShot(offScreenShowMs, this, [this, place] {
        // Hidden first, so that the steps below never show an opaque window.
        hide();
        setWindowFlag(Qt::BypassWindowManagerHint, false);
        move(place);
        // move() marks the window as placed by the program; clearing the mark lets the next show
        // place it as if it had never been moved.
        setAttribute(Qt::WA_Moved, false);
        setWindowOpacity(1.0);
        shownOffScreen = false;
    });
}
