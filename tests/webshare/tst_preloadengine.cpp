#include "webshare/kpreloadfilesharedlg.h"
#include "webshare/kpreloadfilesharedlgmgr.h"
#include "webshare/marlojshandler.h"
#include "support/fakenubopeer.h"

#include "core/ksharefileinfo.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

// Preloaded share dialogs with the shipped share page on Chromium: the off-screen show before
// the first use, and a dialog that goes back to its pool after a use.
class TestPreloadEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void offScreenShowNeverReachesTheDisplay();
    void returnedDialogIsReadyAgainAtOnce();

private:
    // A new pooled dialog whose page has reported its preload; null when it never did.
    QPointer<KPreloadFileShareDlg> readyDialog();

    KPreloadFileShareDlgMgr *pool = nullptr;
    std::unique_ptr<FakeNuboPeer> peer;
};

namespace {

const int pageTimeoutMs = 20000;
const int sampleIntervalMs = 20;

QImage grabDisplay()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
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

QPointer<KPreloadFileShareDlg> TestPreloadEngine::readyDialog()
{
    QPointer<KPreloadFileShareDlg> dialog = pool->createPreloadDlg(nullptr);
    if (!dialog)
        return dialog;
    // Asking prepares the dialog: its container, its bridge and the preload page's load.
    if (!QTest::qWaitFor([this] { return pool->hasReadyDlg(); }, pageTimeoutMs))
        return QPointer<KPreloadFileShareDlg>();
    return dialog;
}

void TestPreloadEngine::offScreenShowNeverReachesTheDisplay()
{
    const QImage before = grabDisplay();
    QVERIFY(!before.isNull());

    const QPointer<KPreloadFileShareDlg> dialog = readyDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isShownOffScreen());
    // Sampled all through the off-screen show, while the window and the view draw.
    int samples = 0;
    while (dialog->isShownOffScreen()) {
        QCOMPARE(grabDisplay(), before);
        ++samples;
        QTest::qWait(sampleIntervalMs);
    }
    QVERIFY(samples > 1);
    QCOMPARE(grabDisplay(), before);
    QVERIFY(!dialog->isVisible());

    // The same dialog shown for real does reach the display: the grab sees it.
    QCOMPARE(pool->takePreloadDlg(nullptr), dialog);
    dialog->setFileInfo(sampleRecord());
    dialog->updateFileInfo(sampleRecord());
    QCOMPARE(dialog->showDlg(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(grabDisplay() != before, pageTimeoutMs);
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
    QCOMPARE(dialog->showDlg(), 0);
    QCOMPARE(loads.count(), 0);
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestPreloadEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preloadengine.moc"
