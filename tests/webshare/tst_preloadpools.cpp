/*
 * Tests the dialog pool and the container pool together, with fake pages in place of a web engine.
 * A dialog's way is a circle: createPreloadDlg() queues it, hasReadyDlg() prepares it, its page
 * reports through makeReady(), takePreloadDlg() hands it out, and returnDlg() queues it again or
 * destroys it. Both pools are single instances that outlive each test, and the pool size sits in
 * the settings, so init() sets the size anew and cleanup() destroys the dialogs. The container
 * pool finds a container's bridge by the container's address.
 */
#include "webshare/kpreloadcefcontainermgr.h"
#include "webshare/kpreloadfilesharedlg.h"
#include "webshare/kpreloadfilesharedlgmgr.h"
#include "webshare/marlojshandler.h"
#include "support/fakenubopeer.h"

#include "core/ksharefileinfo.h"
#include "core/pageurls.h"
#include "hux/korvixcloudsettings.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QApplication>
#include <QJsonObject>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

const QString bridgeName = QStringLiteral("clientAPI");

// The cloud-service proxy that the application object hands out.
class CloudServiceProxy : public KCloudSvrProxy
{
public:
    void onNuboEvent(const QString &, const QVariantMap &) override { }
};

// Tests also call this while the pool holds dialogs, and expect its next call to go by the new
// size.
void setPoolSize(int size)
{
    hux::KOrvixCloudSettings cloud;
    cloud.setValue(QStringLiteral("marlo/preloadDlgMaxNum"), size);
    cloud.sync();
}

KxFakeWebPage *pageOf(KPreloadFileShareDlg *dialog)
{
    return dialog && dialog->webViewContainer() ? dialog->webViewContainer()->fakePage() : nullptr;
}

// The page of a prepared dialog reports that its preload finished.
void makeReady(KPreloadFileShareDlg *dialog)
{
    KxFakeWebPage *page = pageOf(dialog);
    QVERIFY(page);
    // A page that came back to the pool is loaded already and only has to report again.
    if (page->isLoading())
        page->finishLoad(true);
    page->call(bridgeName, QStringLiteral("preloadStatus"), QJsonObject { { "isfinished", true } });
    QVERIFY(dialog->bridge() && dialog->bridge()->isPreloadFinished());
}

// Lists dialogs that were handed out as well as the queued ones, because both are top-level
// windows; a caller that wants the queue alone has to filter.
QList<KPreloadFileShareDlg *> allPreloadDialogs()
{
    QList<KPreloadFileShareDlg *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<KPreloadFileShareDlg *>(widget))
            found << dialog;
    }
    return found;
}

KShareFileInfo record(const QString &id, const QString &path, qint64 size)
{
    KShareFileInfo info;
    info.fileId = id;
    info.fileName = id + QStringLiteral(".docx");
    info.filePath = path;
    info.fileSize = size;
    info.isLocalFile = true;
    // Not an office application, so no show runs a nested loop.
    info.appName = QStringLiteral("fileRClick");
    return info;
}

} // namespace

class TestPreloadPools : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachPoolExistsOnce();
    void createStopsAtPoolSize();
    void returnDlg_data();
    void returnDlg();
    void takePreloadDlg_data();
    void takePreloadDlg();
    void hasReadyDlgOnEmptyQueue();
    void reuseIgnoresLateRepliesOfPreviousDocument();
    void returnedDialogIsServedAgainAsItIs();
    void untakenContainersAreReleased();
    void preparedContainerCarriesPoolBridge();

private:
    // Dialogs in the pool, oldest first, each prepared with a fresh container and bridge.
    QList<QPointer<KPreloadFileShareDlg>> fill(int count);

    KPreloadFileShareDlgMgr *pool = nullptr;
};

// A test may have left another size in the settings, so each one starts from 5. The queue must be
// empty here, as the counts expected by the tests start from zero.
void TestPreloadPools::init()
{
    setPoolSize(5);
    pool = KPreloadFileShareDlgMgr::instance();
    QVERIFY(pool);
    QCOMPARE(pool->queuedCount(), 0);
}

// Dialogs are deleted rather than taken out, so the final check also proves that the queue does
// not count entries whose dialog is gone. Deletions put off with deleteLater() are carried out
// before it.
void TestPreloadPools::cleanup()
{
    const QList<KPreloadFileShareDlg *> dialogs = allPreloadDialogs();
    qDeleteAll(dialogs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(pool->queuedCount(), 0);
}

// New dialogs have not reported yet, so hasReadyDlg() finds none ready and goes through the whole
// queue, giving each dialog a container and a bridge. That includes dialogs queued before this
// call. A count beyond the free places would yield null entries.
QList<QPointer<KPreloadFileShareDlg>> TestPreloadPools::fill(int count)
{
    QList<QPointer<KPreloadFileShareDlg>> made;
    for (int i = 0; i < count; ++i)
        made << pool->createPreloadDlg(nullptr);
    // Asking prepares every dialog up to the first ready one: here all of them.
    pool->hasReadyDlg();
    return made;
}

void TestPreloadPools::eachPoolExistsOnce()
{
    QCOMPARE(KPreloadFileShareDlgMgr::instance(), pool);
    KPreloadCefContainerMgr *containers = KPreloadCefContainerMgr::instance();
    QVERIFY(containers);
    QCOMPARE(KPreloadCefContainerMgr::instance(), containers);
}

void TestPreloadPools::createStopsAtPoolSize()
{
    setPoolSize(2);
    QVERIFY(pool->createPreloadDlg(nullptr));
    QVERIFY(pool->createPreloadDlg(nullptr));
    QVERIFY(!pool->createPreloadDlg(nullptr));
    QCOMPARE(pool->queuedCount(), 2);
}

void TestPreloadPools::returnDlg_data()
{
    QTest::addColumn<int>("poolSize");
    QTest::addColumn<int>("queued");
    QTest::addColumn<bool>("kept");

    QTest::newRow("below the size: queued last") << 5 << 4 << true;
    QTest::newRow("at the size: destroyed") << 5 << 5 << false;
    QTest::newRow("above a size lowered later: destroyed") << 3 << 5 << false;
    QTest::newRow("empty pool") << 5 << 0 << true;
}

// Follows one dialog out of the pool and back, along with the bridge registered for its container.
// That dialog is the only one made ready, so takePreloadDlg() has to choose it; the size under
// test is set only after that, just before the return.
void TestPreloadPools::returnDlg()
{
    QFETCH(int, poolSize);
    QFETCH(int, queued);
    QFETCH(bool, kept);

    setPoolSize(10);
    // The dialog to return: its container carries the bridge the container pool registered.
    QPointer<KPreloadFileShareDlg> used = pool->createPreloadDlg(nullptr);
    used->initWebViewContainer();
    KxWebViewContainer *container = used->webViewContainer();
    QVERIFY(container);
    KPreloadCefContainerMgr *containers = KPreloadCefContainerMgr::instance();
    bool registered = false;
    QVERIFY(QMetaObject::invokeMethod(containers, "onBeforeloadUrl", Qt::DirectConnection,
        Q_RETURN_ARG(bool, registered),
        Q_ARG(QPointer<KxWebViewContainer>, QPointer<KxWebViewContainer>(container))));
    QVERIFY(registered);
    container->createBrowser(pageAddress(sharePageUrl(SharePagePreload)));
    // Kept as a number so that the registry can be asked after the container is destroyed, without
    // touching the dead object.
    const quint64 address = quint64(quintptr(container));
    MarloJsHandler *registeredBridge = containers->bridgeForContainer(address);
    QVERIFY(registeredBridge);

    const QList<QPointer<KPreloadFileShareDlg>> others = fill(queued);
    // fill() prepared this dialog as well; it must have picked up the bridge already registered
    // for its container, not a second one.
    QCOMPARE(used->bridge(), registeredBridge);
    makeReady(used);
    QCOMPARE(pool->takePreloadDlg(nullptr), used);
    // Taking the last dialog makes the pool queue a new one, so an otherwise empty pool holds 1
    // here, not 0.
    QCOMPARE(pool->queuedCount(), queued == 0 ? 1 : queued);
    const int before = pool->queuedCount();

    setPoolSize(poolSize);
    used->show();
    pool->returnDlg(used);
    // A surplus dialog may be destroyed with deleteLater(); the guarded pointer turns null only
    // after that has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(bool(used), kept);
    QCOMPARE(pool->queuedCount(), kept ? before + 1 : before);
    // A size lowered from 10 to 3 does not shrink a queue of 5, but a return must not lengthen it:
    // the limit is then qMax(3, 5) = 5.
    QVERIFY(pool->queuedCount() <= qMax(poolSize, before));
    if (kept) {
        QVERIFY(!used->isVisible());
        QCOMPARE(pageOf(used)->events(QStringLiteral("event.newFilseShare.hideDialog")).size(), 1);
        // Back in the pool, the page must report its preload again.
        QVERIFY(!used->bridge()->isPreloadFinished());
        QCOMPARE(containers->bridgeForContainer(address), registeredBridge);
    } else {
        // The entry has to go with its container, or a later container at the same address could
        // be given a stale bridge.
        QVERIFY(!containers->bridgeForContainer(address));
    }
}

void TestPreloadPools::takePreloadDlg_data()
{
    // One letter per queued dialog, oldest first: 0 not ready, 1 ready, x gone.
    QTest::addColumn<QString>("states");
    // The index of the dialog handed out; -1 for none.
    QTest::addColumn<int>("taken");
    // The queue afterwards by index; -1 for a dialog made by the call.
    QTest::addColumn<QList<int>>("left");

    // Unready dialogs in front of the ready one go to the back: in "010" dialog 0 is skipped, 1 is
    // taken, and the queue reads 2, 0. With "001" both 0 and 1 are moved back and keep their
    // order.
    QTest::newRow("second ready") << "010" << 1 << QList<int> { 2, 0 };
    QTest::newRow("first ready") << "110" << 0 << QList<int> { 1, 2 };
    QTest::newRow("last ready") << "001" << 2 << QList<int> { 0, 1 };
    QTest::newRow("none ready: nothing handed out") << "000" << -1 << QList<int> { 0, 1, 2 };
    QTest::newRow("gone entries dropped") << "x1x0" << 1 << QList<int> { 3 };
    QTest::newRow("last one taken: a new one queued") << "1" << 0 << QList<int> { -1 };
    QTest::newRow("only gone entries") << "xx" << -1 << QList<int> { -1 };
}

void TestPreloadPools::takePreloadDlg()
{
    QFETCH(QString, states);
    QFETCH(int, taken);
    QFETCH(QList<int>, left);

    const QList<QPointer<KPreloadFileShareDlg>> dialogs = fill(states.size());
    for (int i = 0; i < states.size(); ++i) {
        if (states.at(i) == QLatin1Char('1'))
            makeReady(dialogs.at(i));
    }
    for (int i = 0; i < states.size(); ++i) {
        if (states.at(i) == QLatin1Char('x'))
            delete dialogs.at(i).data();
    }

    const QPointer<KPreloadFileShareDlg> result = pool->takePreloadDlg(nullptr);
    QCOMPARE(result.data(), taken < 0 ? nullptr : dialogs.at(taken).data());

    // The queue's order, read by taking every dialog out after making each ready in turn.
    QList<int> order;
    QList<QPointer<KPreloadFileShareDlg>> seen;
    // All remaining dialogs are ready in each round, so a take skips none and yields the front
    // one. For left = {2, 0} the first round gives dialog 2 and the second dialog 0; the new
    // dialog queued by that last take is not looked at.
    for (int round = 0; round < left.size(); ++round) {
        QList<KPreloadFileShareDlg *> queuedNow;
        for (KPreloadFileShareDlg *dialog : allPreloadDialogs()) {
            if (dialog != result.data() && !seen.contains(dialog))
                queuedNow << dialog;
        }
        QVERIFY(!queuedNow.isEmpty());
        for (KPreloadFileShareDlg *dialog : queuedNow) {
            // A dialog that the pool made during a take has no container yet.
            if (!dialog->webViewContainer()) {
                dialog->initWebViewContainer();
                dialog->setupBridge();
            }
            if (!dialog->bridge()->isPreloadFinished())
                makeReady(dialog);
        }
        const QPointer<KPreloadFileShareDlg> next = pool->takePreloadDlg(nullptr);
        QVERIFY(next);
        seen << next;
        // indexOf() gives -1 for a dialog that fill() did not make, which is how the rows mark a
        // new one.
        order << int(dialogs.indexOf(next));
    }
    QCOMPARE(order, left);
}

void TestPreloadPools::hasReadyDlgOnEmptyQueue()
{
    QVERIFY(!pool->hasReadyDlg());
    QCOMPARE(pool->queuedCount(), 0);
    QCOMPARE(allPreloadDialogs().size(), 0);
}

// Leaves two requests of document f-A unanswered, reuses the same dialog and bridge for f-B and
// answers them only then. A reply that was still accepted would overwrite f-B's record or start a
// poll for the wrong file.
void TestPreloadPools::reuseIgnoresLateRepliesOfPreviousDocument()
{
    FakeNuboPeer peer;
    const QPointer<KPreloadFileShareDlg> dialog = fill(1).first();
    connect(dialog.data(), &KPreloadFileShareDlg::sigCloseDlg, pool,
        [this, dialog](bool) { pool->returnDlg(dialog); });
    makeReady(dialog);

    const KShareFileInfo first = record(QStringLiteral("f-A"), QStringLiteral("/docs/a.docx"), 11);
    QCOMPARE(pool->takePreloadDlg(nullptr), dialog);
    dialog->setFileInfo(first);
    dialog->updateFileInfo(first);
    QCOMPARE(dialog->showDlg(), 0);
    KxFakeWebPage *page = pageOf(dialog);
    page->call(bridgeName, QStringLiteral("getFileData"));
    page->call(bridgeName, QStringLiteral("uploadRoamingFile"));
    QVERIFY(peer.waitForRequests(2));
    const QList<FakeNuboPeer::Request> lateOnes = peer.requests();

    // The user closes; the dialog goes back and its page reports its preload again.
    page->call(bridgeName, QStringLiteral("closeDlg"));
    // One is the dialog queued when the only one was taken, the other is the returned dialog.
    QTRY_COMPARE(pool->queuedCount(), 2);
    makeReady(dialog);

    const KShareFileInfo second = record(QStringLiteral("f-B"), QStringLiteral("/docs/b.docx"), 22);
    QCOMPARE(pool->takePreloadDlg(nullptr), dialog);
    dialog->setFileInfo(second);
    dialog->updateFileInfo(second);
    QCOMPARE(dialog->showDlg(), 0);
    // Set up after the hand-over of f-B, so that only signals caused by the late replies are
    // counted.
    QSignalSpy updates(dialog->bridge(), &MarloJsHandler::sigUpdateFileInfo);

    for (const FakeNuboPeer::Request &request : lateOnes) {
        if (request.replySlot == QLatin1String("onGetFileInfo")) {
            peer.replyRpc(request, true,
                { { "result", R"({"fileId":"f-A","fileSize":11,"filePath":"/docs/a.docx"})" } });
        } else {
            NuboIpcResult result;
            result.code = 0;
            result.result = { { "bLocalFileExists", "true" } };
            peer.reply(request, true, result);
        }
    }
    // Long enough for a wrongly started status poll (every 500 ms) to send a request.
    QTest::qWait(700);

    QCOMPARE(updates.count(), 0);
    QCOMPARE(peer.requests().size(), lateOnes.size());
    for (const KShareFileInfo &held : { dialog->fileInfo(), dialog->bridge()->currentFileInfo() }) {
        QCOMPARE(held.fileId, second.fileId);
        QCOMPARE(held.filePath, second.filePath);
        QCOMPARE(held.fileSize, second.fileSize);
    }

    // The new document's own request is answered as usual.
    const QString call = page->call(bridgeName, QStringLiteral("getFileData"));
    // Two late requests plus this one: the third shows that replies for the current document still
    // get through.
    QVERIFY(peer.waitForRequests(lateOnes.size() + 1));
    peer.replyRpc(peer.requests().last(), true, { { "result", R"({"fileId":"f-B"})" } });
    QTRY_COMPARE(page->answersTo(call).size(), 1);
    QCOMPARE(
        page->answersTo(call).first().value.toObject().value("result").toObject().value("fileId"),
        QJsonValue(QStringLiteral("f-B")));
}

void TestPreloadPools::returnedDialogIsServedAgainAsItIs()
{
    const QPointer<KPreloadFileShareDlg> dialog = fill(1).first();
    makeReady(dialog);
    QCOMPARE(pool->takePreloadDlg(nullptr), dialog);
    dialog->setFileInfo(record(QStringLiteral("f-A"), QStringLiteral("/docs/a.docx"), 11));
    QCOMPARE(dialog->showDlg(), 0);
    KxFakeWebPage *page = pageOf(dialog);
    const int loads = page->loadedUrls().size();

    pool->returnDlg(dialog);
    QVERIFY(!pool->hasReadyDlg());
    // The page answers the hide event with its report, as the shipped page does.
    QCOMPARE(page->events(QStringLiteral("event.newFilseShare.hideDialog")).size(), 1);
    page->call(bridgeName, QStringLiteral("preloadStatus"), QJsonObject { { "isfinished", true } });
    QCoreApplication::processEvents();
    // Shown before, it is not shown off-screen again.
    QVERIFY(!dialog->isVisible());

    QVERIFY(pool->hasReadyDlg());
    QCOMPARE(pool->takePreloadDlg(nullptr), dialog);
    dialog->setFileInfo(record(QStringLiteral("f-B"), QStringLiteral("/docs/b.docx"), 22));
    QCOMPARE(dialog->showDlg(), 0);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isShownOffScreen());
    QCOMPARE(page->loadedUrls().size(), loads);
}

// Ownership decides: a container without a parent is deleted at once, one with a parent stays and
// keeps its bridge. No event loop runs between release and check, so a deferred deletion would
// fail here.
void TestPreloadPools::untakenContainersAreReleased()
{
    KPreloadCefContainerMgr *containers = KPreloadCefContainerMgr::instance();
    QPointer<KxWebViewContainer> untaken = new KxWebViewContainer();
    QObject owner;
    QPointer<KxWebViewContainer> owned = new KxWebViewContainer();
    bool registered = false;
    for (const QPointer<KxWebViewContainer> &container : { untaken, owned }) {
        QVERIFY(QMetaObject::invokeMethod(containers, "onBeforeloadUrl", Qt::DirectConnection,
            Q_RETURN_ARG(bool, registered), Q_ARG(QPointer<KxWebViewContainer>, container)));
        QVERIFY(registered);
    }
    // Someone took this one over.
    owned->setParent(&owner);

    containers->releaseUntakenContainers();
    QVERIFY(!untaken);
    QVERIFY(owned);
    QVERIFY(containers->bridgeForContainer(quint64(quintptr(owned.data()))));
    // Takes the entry out by hand, since the registry outlives the container, which its owner
    // deletes when the test ends.
    containers->removeContainer(quint64(quintptr(owned.data())));
    QVERIFY(!containers->bridgeForContainer(quint64(quintptr(owned.data()))));
}

// The service prepares a container ahead of the dialog, and the dialog prepared next takes it over
// instead of making its own. The parent, the registered bridge and the single page load checked
// below belong to that one container.
void TestPreloadPools::preparedContainerCarriesPoolBridge()
{
    CloudServiceProxy cloudService;
    KCoreApplication::instance()->setAccountSDK(&cloudService);
    KPreloadCefContainerMgr *containers = KPreloadCefContainerMgr::instance();
    QVERIFY(QMetaObject::invokeMethod(containers, "onDelayPreload", Qt::DirectConnection));

    // A dialog prepared now gets the container the service prepared, with the pool's bridge.
    const QPointer<KPreloadFileShareDlg> dialog = fill(1).first();
    KPreloadCefContainerMgr *pools = KPreloadCefContainerMgr::instance();
    KxWebViewContainer *container = dialog->webViewContainer();
    QVERIFY(container);
    QCOMPARE(container->parent(), dialog.data());
    QVERIFY(dialog->bridge());
    QCOMPARE(pools->bridgeForContainer(quint64(quintptr(container))), dialog->bridge());
    QVERIFY(container->javaScriptObjectNames().contains(bridgeName));
    const QList<QUrl> loaded = pageOf(dialog)->loadedUrls();
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first(), pageAddress(sharePageUrl(SharePagePreload)));
    QVERIFY(loaded.first().isLocalFile());
    makeReady(dialog);
    QVERIFY(pool->hasReadyDlg());
    // The proxy lives on this function's stack, so the application must drop its pointer before
    // the return.
    KCoreApplication::instance()->setAccountSDK(nullptr);
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestPreloadPools test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preloadpools.moc"
