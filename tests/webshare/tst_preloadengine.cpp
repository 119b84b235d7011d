#include "webshare/kpreloadfilesharedlg.h"
#include "webshare/kpreloadfilesharedlgmgr.h"
#include "webshare/marlojshandler.h"
#include "support/fakenubopeer.h"
#include "support/pagefixtures.h"

#include "core/ksharefileinfo.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// Preloaded share dialogs with the shipped share page on Chromium: the off-screen show before
// the first use, and a dialog that goes back to its pool after a use.
class TestPreloadEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void offScreenShowNeverReachesTheDisplay();
    void takenDialogIsShownOnTheDisplayWithItsShadow_data();
    void takenDialogIsShownOnTheDisplayWithItsShadow();
    void returnedDialogIsReadyAgainAtOnce();

private:
    // A new pooled dialog whose page has reported its preload; null when it never did.
    QPointer<KPreloadFileShareDlg> readyDialog(QWidget *parent = nullptr);

    KPreloadFileShareDlgMgr *pool = nullptr;
    std::unique_ptr<FakeNuboPeer> peer;
};

namespace {

const int pageTimeoutMs = 20000;
const int sampleIntervalMs = 20;
const QSize hostWindowSize(200, 100);
const QPoint hostWindowPlace(0, 0);

// What the X server shows of one window: nothing, or its rectangle on the root window.
QRect shownOnDisplay(xcb_connection_t *connection, WId window)
{
    if (!window)
        return QRect();
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, xcb_window_t(window)), nullptr),
        &std::free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return QRect();
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(
            connection, xcb_get_geometry(connection, xcb_window_t(window)), nullptr),
        &std::free);
    if (!geometry)
        return QRect();
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
        xcb_translate_coordinates_reply(connection,
            xcb_translate_coordinates(connection, xcb_window_t(window), geometry->root, 0, 0),
            nullptr),
        &std::free);
    if (!place)
        return QRect();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const QRect root(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height).intersected(root);
}

// The dialog's and its shadow's windows as the X server shows them, united.
QRect dialogOnDisplay(xcb_connection_t *connection, KPreloadFileShareDlg *dialog)
{
    QRect shown = shownOnDisplay(connection, dialog->internalWinId());
    for (QWidget *child : dialog->findChildren<QWidget *>()) {
        if (child->isWindow())
            shown |= shownOnDisplay(connection, child->internalWinId());
    }
    return shown;
}

KShareFileInfo sampleRecord()
{
    KShareFileInfo record;
    record.fileId = QStringLiteral("f-7");
    record.fileName = QStringLiteral("Budget.xlsx");
    // Not an office application, so no show runs a nested loop.
    record.appName = QStringLiteral("fileRClick");
    return record;
}

} // namespace

void TestPreloadEngine::init()
{
    peer = std::make_unique<FakeNuboPeer>();
    peer->onMethod(QStringLiteral("getFileInfo"),
        [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) { p.replyRpc(r, true, {}); });
    pool = KPreloadFileShareDlgMgr::instance();
    QVERIFY(pool);
}

void TestPreloadEngine::cleanup()
{
    // Collected first: a dialog takes its shadow window, another top-level widget, with it.
    QList<KPreloadFileShareDlg *> dialogs;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<KPreloadFileShareDlg *>(widget))
            dialogs << dialog;
    }
    qDeleteAll(dialogs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    peer.reset();
}

QPointer<KPreloadFileShareDlg> TestPreloadEngine::readyDialog(QWidget *parent)
{
    QPointer<KPreloadFileShareDlg> dialog = pool->createPreloadDlg(parent);
    if (!dialog)
        return dialog;
    // Asking prepares the dialog: its container, its bridge and the preload page's load.
    if (!QTest::qWaitFor([this] { return pool->hasReadyDlg(); }, pageTimeoutMs))
        return QPointer<KPreloadFileShareDlg>();
    return dialog;
}

void TestPreloadEngine::offScreenShowNeverReachesTheDisplay()
{
    // A connection of its own, so that each answer is the X server's, not Qt's idea of it.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    QVERIFY(!xcb_connection_has_error(connection.get()));

    const QPointer<KPreloadFileShareDlg> dialog = readyDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isShownOffScreen());
    // Sampled all through the off-screen show, while the window and the view draw.
    int samples = 0;
    while (dialog->isShownOffScreen()) {
        QCOMPARE(dialogOnDisplay(connection.get(), dialog), QRect());
        ++samples;
        QTest::qWait(sampleIntervalMs);
    }
    QVERIFY(samples > 1);
    QCOMPARE(dialogOnDisplay(connection.get(), dialog), QRect());
    QVERIFY(!dialog->isVisible());

    // The same dialog shown for real is on the display, with its shadow around it.
    QCOMPARE(pool->takePreloadDlg(nullptr), dialog);
    dialog->setFileInfo(sampleRecord());
    dialog->updateFileInfo(sampleRecord());
    QCOMPARE(dialog->showDlg(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        dialogOnDisplay(connection.get(), dialog).contains(dialog->frameGeometry()), pageTimeoutMs);
    QVERIFY(dialogOnDisplay(connection.get(), dialog) != dialog->frameGeometry());
}

void TestPreloadEngine::takenDialogIsShownOnTheDisplayWithItsShadow_data()
{
    QTest::addColumn<bool>("duringOffScreenShow");
    QTest::addColumn<bool>("overHostWindow");
    // The user may ask while the pre-show of a freshly ready dialog still runs.
    QTest::newRow("while shown off-screen") << true << false;
    QTest::newRow("after the off-screen show") << false << false;
    // Centred on a host's small window in the screen's corner: kept within the screen.
    QTest::newRow("over a host window, while shown off-screen") << true << true;
    QTest::newRow("over a host window, after the off-screen show") << false << true;
}

// Every show, the first and each one after a return to the pool, puts the dialog and its shadow
// on the display, where the X server has them, not only where Qt believes they are.
void TestPreloadEngine::takenDialogIsShownOnTheDisplayWithItsShadow()
{
    QFETCH(bool, duringOffScreenShow);
    QFETCH(bool, overHostWindow);
    QWidget host;
    if (overHostWindow) {
        host.setGeometry(QRect(hostWindowPlace, hostWindowSize));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
    }
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    QVERIFY(!xcb_connection_has_error(connection.get()));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    const QPointer<KPreloadFileShareDlg> dialog = readyDialog(overHostWindow ? &host : nullptr);
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isShownOffScreen());
    if (!duringOffScreenShow)
        QTRY_VERIFY(!dialog->isShownOffScreen());

    for (int use = 0; use < 2; ++use) {
        QCOMPARE(pool->takePreloadDlg(overHostWindow ? &host : nullptr), dialog);
        dialog->setFileInfo(sampleRecord());
        dialog->updateFileInfo(sampleRecord());
        QCOMPARE(dialog->showDlg(), 0);
        // Where the X server has the dialog is where Qt has it, and a shadow lies around it.
        const auto withShadow = [&] {
            const QRect frame = dialog->frameGeometry();
            const QRect shown = dialogOnDisplay(connection.get(), dialog);
            return shownOnDisplay(connection.get(), dialog->internalWinId()) == frame
                && shown.contains(frame) && shown != frame;
        };
        QTest::qWaitFor(withShadow, pageTimeoutMs);
        const QRect shown = dialogOnDisplay(connection.get(), dialog);
        const QRect frame = dialog->frameGeometry();
        QVERIFY2(withShadow() && screen.contains(frame),
            qPrintable(QStringLiteral("use %1: the display shows %2,%3 %4x%5 of the dialog at "
                                      "%6,%7 %8x%9")
                           .arg(use)
                           .arg(shown.x())
                           .arg(shown.y())
                           .arg(shown.width())
                           .arg(shown.height())
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height())));
        dialog->close();
        pool->returnDlg(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->bridge()->isPreloadFinished(), pageTimeoutMs);
        QCOMPARE(dialogOnDisplay(connection.get(), dialog), QRect());
    }
}

void TestPreloadEngine::returnedDialogIsReadyAgainAtOnce()
{
    const QPointer<KPreloadFileShareDlg> dialog = readyDialog();
    QVERIFY(dialog);
    QCOMPARE(pool->takePreloadDlg(nullptr), dialog);
    dialog->setFileInfo(sampleRecord());
    dialog->updateFileInfo(sampleRecord());
    QCOMPARE(dialog->showDlg(), 0);
    QSignalSpy loads(dialog->webViewContainer(), &KxWebViewContainer::loadStarted);

    dialog->close();
    pool->returnDlg(dialog);
    QVERIFY(!dialog->bridge()->isPreloadFinished());
    // The page reports again when told that the dialog was hidden, long before the pool's
    // 30 s reload of a page that never reports.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->bridge()->isPreloadFinished(), 10000);
    QVERIFY(pool->hasReadyDlg());
    QCOMPARE(pool->takePreloadDlg(nullptr), dialog);
    KShareFileInfo next = sampleRecord();
    next.fileName = QStringLiteral("Plan 2025.docx");
    dialog->setFileInfo(next);
    dialog->updateFileInfo(next);
    QCOMPARE(dialog->showDlg(), 0);
    QCOMPARE(loads.count(), 0);
    // The page shows the document of this use, not the one before.
    auto *view
        = qobject_cast<QWebEngineView *>(dialog->webViewContainer()->getWebView()->contentWidget());
    QVERIFY(view);
    QTRY_COMPARE_WITH_TIMEOUT(
        PageFixtures::evaluate(view->page(), "document.getElementById('fileName').textContent"),
        QStringLiteral("\"Plan 2025.docx\""), 10000);
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestPreloadEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preloadengine.moc"
