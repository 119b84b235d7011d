/*
 * Loads the share page in a real web engine and tests both directions of its bridge to the
 * application. A MarloJsHandler is registered as "clientAPI" before the page loads, and a fake
 * peer stands in for the cloud and answers the file-info query. The tests then run scripts in the
 * page to read its texts and its sharePageState or to click its buttons, and watch the handler's
 * signals and the peer's requests. Most checks are retried, because page, bridge and peer answer
 * asynchronously.
 */
#include "support/boundedwait.h"
#include "support/fakenubopeer.h"
#include "support/pagefixtures.h"
#include "webshare/knewfilesharedlg.h"
#include "webshare/marlojshandler.h"

#include "core/ksharefileinfo.h"
#include "core/pageurls.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

// The shipped share page on Chromium: it loads from the module's resource folder, asks the
// bridge for the document's data, shows it, steers the dialog and hears pushed events.
class TestSharePageEngine : public QObject
{
    Q_OBJECT

private slots:
    void sharePageTalksToTheBridge();
    void preloadPageReportsItIsReady_data();
    void preloadPageReportsItIsReady();
    void pageReadsTheNameInItsAddress_data();
    void pageReadsTheNameInItsAddress();
    void endedUploadIsNoLongerShownAsRunning();
};

namespace {

// Loads the shipped page in the container, the bridge already registered; null when it did
// not load.
QWebEnginePage *loadPage(KxWebViewContainer &container, const QUrl &address)
{
    container.getWebView()->resize(600, 400);
    container.getWebView()->show();
    // The spy has to exist before createBrowser starts the load, or a quick result would be missed
    // and the wait would run its full 20 seconds.
    QSignalSpy finished(&container, &KxWebViewContainer::loadFinished);
    container.createBrowser(address);
    if (!finished.wait(20000) || !finished.last().at(0).toBool())
        return nullptr;
    // The cast gives null when the content widget is not a web engine view, and the caller then
    // sees the same null as after a failed load.
    auto *view = qobject_cast<QWebEngineView *>(container.getWebView()->contentWidget());
    return view ? view->page() : nullptr;
}

// The cloud answers the page's file-info query: the document "f-77" of 4096 bytes.
void answerFileInfo(FakeNuboPeer &peer)
{
    // The result is itself JSON text inside the reply, and the size in it is a string, not a
    // number.
    peer.onMethod(
        QStringLiteral("getFileInfo"), [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            p.replyRpc(r, true, { { "result", R"({"fileId":"f-77","fileSize":"4096"})" } });
        });
}

// The page bridge registered in the container, for "Plan 2024.docx" (f-77) of the app.
MarloJsHandler *planBridge(KxWebViewContainer &container, const QString &app)
{
    // The container is the handler's parent and deletes it, so the returned pointer is valid only
    // as long as the container lives.
    auto *handler = new MarloJsHandler(&container);
    container.setJavaScriptObject(QStringLiteral("clientAPI"), handler);
    KShareFileInfo record;
    record.fileName = QStringLiteral("Plan 2024.docx");
    record.fileId = QStringLiteral("f-77");
    record.appName = app;
    handler->setFileInfo(record);
    return handler;
}

} // namespace

void TestSharePageEngine::sharePageTalksToTheBridge()
{
    const QString pagePath = sharePageUrl(SharePageMain);
    // A missing page file is reported with its path here, instead of as a load that failed for no
    // visible reason.
    QVERIFY2(QFileInfo::exists(pagePath), qPrintable(pagePath));

    // Declared before the container and so destroyed after it: the peer is there for as long as
    // the page can send requests.
    FakeNuboPeer peer;
    answerFileInfo(peer);

    KxWebViewContainer container(nullptr, 0, QStringLiteral("SharePage"));
    MarloJsHandler *handler = planBridge(container, QStringLiteral("orvix"));
    QSignalSpy sizes(handler, &MarloJsHandler::sigChangeDlgSize);
    QSignalSpy closes(handler, &MarloJsHandler::sigCloseShareDlg);

    QWebEnginePage *page = loadPage(container, pageAddress(pagePath));
    QVERIFY(page);

    // The id appears once the file-info reply has been handled, so the checks after this one can
    // read the page without retrying.
    MARLO_TRY_COMPARE(PageFixtures::evaluate(page, "document.getElementById('fileId').textContent"),
        QStringLiteral("\"f-77\""), 10000);
    QCOMPARE(PageFixtures::evaluate(page, "document.getElementById('fileName').textContent"),
        QStringLiteral("\"Plan 2024.docx\""));
    // No quotes around 4096: the page has turned the string of the reply into a number.
    QCOMPARE(PageFixtures::evaluate(page, "window.sharePageState.fileData.fileSize"),
        QStringLiteral("4096"));
    // 4096 bytes divided by 1024 give the 4 KB shown.
    QCOMPARE(PageFixtures::evaluate(page, "document.getElementById('fileSize').textContent"),
        QStringLiteral("\"4 KB\""));
    // One query serves the whole page; a second one would fail here even with the right answer
    // shown.
    QCOMPARE(peer.requests().size(), 1);
    QCOMPARE(peer.requests().first().args, QStringList { R"({"fileId":"f-77"})" });

    PageFixtures::evaluate(page, "document.getElementById('larger').click()");
    MARLO_TRY_COMPARE(sizes.count(), 1, 10000);
    // The signal carries the width and height the page asks for when its button is clicked.
    QCOMPARE(sizes.first(), (QList<QVariant> { 820, 620 }));

    handler->sendRefreshPage();
    MARLO_TRY_COMPARE(PageFixtures::evaluate(page, "window.sharePageState.refreshed"),
        QStringLiteral("{\"bOk\":true}"), 10000);
    // Upload state 4 is the one the page shows as "uploaded", even with progress 0.
    handler->onNotifyToWeb(QStringLiteral("uploadRoamingFileEvent"),
        QStringLiteral(R"({"fileId":"f-77","uploadState":4,"progress":0})"));
    // The joined names also prove the order: the refresh sent above is recorded before the upload
    // event.
    MARLO_TRY_COMPARE(
        PageFixtures::evaluate(
            page, "window.sharePageState.events.map(function (e) { return e.name; }).join()"),
        QStringLiteral("\"refreshPageListener,uploadRoamingFileEvent\""), 10000);
    QCOMPARE(PageFixtures::evaluate(page, "document.getElementById('upload').textContent"),
        QStringLiteral("\"uploaded\""));
    // The page's upload button reaches the bridge; without a local copy it is told so at once.
    PageFixtures::evaluate(page, "document.getElementById('uploadFile').click()");
    MARLO_TRY_COMPARE(PageFixtures::evaluate(page, "document.getElementById('upload').textContent"),
        QStringLiteral("\"no local file\""), 10000);

    PageFixtures::evaluate(page, "document.getElementById('close').click()");
    MARLO_TRY_COMPARE(closes.count(), 1, 10000);
    // Read last, so that it covers script errors from every step above.
    QCOMPARE(
        PageFixtures::evaluate(page, "window.sharePageState.errors.length"), QStringLiteral("0"));
}

void TestSharePageEngine::preloadPageReportsItIsReady_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("reported");
    // The preload page carries no document; a dialog's page always names its document.
    QTest::newRow("preload page") << sharePageUrl(SharePagePreload) << true;
    QTest::newRow("document page")
        << sharePageUrl(SharePageMain) + QStringLiteral("?fileId=f-77") << false;
}

// Only the address differs between the rows. Both pages ask for file data and get a successful but
// empty answer, so the handler's flag depends on whether the page reported its preload.
void TestSharePageEngine::preloadPageReportsItIsReady()
{
    QFETCH(QString, address);
    QFETCH(bool, reported);

    FakeNuboPeer peer;
    peer.onMethod(QStringLiteral("getFileInfo"),
        [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) { p.replyRpc(r, true, {}); });
    KxWebViewContainer container(nullptr, 0, QStringLiteral("SharePage"));
    auto *handler = new MarloJsHandler(&container);
    container.setJavaScriptObject(QStringLiteral("clientAPI"), handler);
    // Started before the load, so the timer is already running when the page reports.
    handler->startPreloadTimer();
    QSignalSpy finished(&container, &KxWebViewContainer::loadFinished);
    container.createBrowser(pageAddress(address));
    QVERIFY(finished.wait(20000));
    QVERIFY(finished.last().at(0).toBool());
    // The page asks for the document's data after its preload report.
    auto *view = qobject_cast<QWebEngineView *>(container.getWebView()->contentWidget());
    // Once the data has arrived, the earlier report has too. Without this wait the false row could
    // pass merely because nothing had come in yet.
    MARLO_TRY_COMPARE(
        PageFixtures::evaluate(view->page(), "window.sharePageState.fileData !== null"),
        QStringLiteral("true"), 10000);
    // True for the bare preload page, false for the page opened with fileId=f-77.
    QCOMPARE(handler->isPreloadFinished(), reported);
}

void TestSharePageEngine::pageReadsTheNameInItsAddress_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain name") << QStringLiteral("Plan 2024.docx");
    // The base64 of these UTF-8 bytes holds "+" and "/" and ends in "=".
    QTest::newRow("name whose base64 holds + / =")
        << QString::fromUtf8("\xe6\x8a\xa5\xe5\x91\x8a\xef\xbc\x9f.docx");
}

void TestSharePageEngine::pageReadsTheNameInItsAddress()
{
    QFETCH(QString, fileName);
    FakeNuboPeer peer;
    // This record goes only to the dialog that builds the address. The handler below gets no file
    // info, so the name can reach the page through the address alone.
    KShareFileInfo record;
    record.fileName = fileName;
    record.fileId = QStringLiteral("f-77");
    record.appName = QStringLiteral("orvix");
    record.sharePageType = QStringLiteral("share");
    // The address exactly as the share dialog builds it.
    const QString address = KNewFileShareDlg(nullptr, record).pageUrl();

    KxWebViewContainer container(nullptr, 0, QStringLiteral("SharePage"));
    auto *handler = new MarloJsHandler(&container);
    container.setJavaScriptObject(QStringLiteral("clientAPI"), handler);
    QWebEnginePage *page = loadPage(container, pageAddress(address));
    QVERIFY2(page, qPrintable(address));
    // The address is read by the page's own script, so the name is compared only after the page
    // calls itself ready.
    MARLO_TRY_COMPARE(
        PageFixtures::evaluate(page, "window.sharePageState.ready"), QStringLiteral("true"), 10000);
    // The result is JSON text, hence the added quotes. Plain quoting is enough while the names in
    // the table hold no quote or backslash; such a name would come back escaped.
    QCOMPARE(PageFixtures::evaluate(page, "window.sharePageState.addressFileName"),
        QStringLiteral("\"%1\"").arg(fileName));
}

void TestSharePageEngine::endedUploadIsNoLongerShownAsRunning()
{
    FakeNuboPeer peer;
    answerFileInfo(peer);
    KxWebViewContainer container(nullptr, 0, QStringLiteral("SharePage"));
    // The record has an empty application name here, unlike the first test, which uses "orvix".
    MarloJsHandler *handler = planBridge(container, QString());
    QWebEnginePage *page = loadPage(container, pageAddress(sharePageUrl(SharePageMain)));
    QVERIFY(page);
    MARLO_TRY_COMPARE(PageFixtures::evaluate(page, "document.getElementById('fileId').textContent"),
        QStringLiteral("\"f-77\""), 10000);

    // A document in the cloud without a local copy has nothing to upload: ready to share.
    const struct
    {
        // The state number sent to the page, the exact text expected in its upload field, and a
        // part of the text expected in its status field.
        int state;
        const char *shown;
        const char *status;
    } ends[] = { { 5, "failed", "failed" }, { 8, "too large", "too large" },
        { 10, "no local file", "In the cloud: ready to share" } };
    // Each round sets the upload running again, so an end state is always tested as a change from
    // running and not as a leftover of the round before.
    for (const auto &end : ends) {
        handler->onNotifyToWeb(QStringLiteral("uploadRoamingFileEvent"),
            QStringLiteral(R"({"fileId":"f-77","uploadState":2,"progress":30})"));
        // Waiting for the running text makes sure the page has handled the first event before the
        // end event is sent.
        MARLO_TRY_COMPARE(
            PageFixtures::evaluate(page, "document.getElementById('status').textContent"),
            QStringLiteral("\"Uploading to the cloud…\""), 10000);
        // The end event carries an empty file id, and the page must still apply it to its
        // document. For the first row %1 becomes 5, and the page shows "failed".
        handler->onNotifyToWeb(QStringLiteral("uploadRoamingFileEvent"),
            QStringLiteral(R"({"fileId":"","uploadState":%1,"progress":0})").arg(end.state));
        MARLO_TRY_COMPARE(
            PageFixtures::evaluate(page, "document.getElementById('upload').textContent"),
            QStringLiteral("\"%1\"").arg(QLatin1String(end.shown)), 10000);
        // The upload field already shows the end state at this point, so the status is read once,
        // without retrying.
        const QString status
            = PageFixtures::evaluate(page, "document.getElementById('status').textContent");
        // Checked apart from the expected text, since the status is only searched for a part and
        // could otherwise still mention a running upload.
        QVERIFY2(!status.contains(QLatin1String("Uploading")), qPrintable(status));
        QVERIFY2(status.contains(QLatin1String(end.status)), qPrintable(status));
    }
}

// Written out instead of using QTEST_MAIN because the test runs under a KCoreApplication, which
// has to exist before the test object and its web views.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestSharePageEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharepageengine.moc"
