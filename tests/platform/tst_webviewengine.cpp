/*
 * Runs the web view container with real Chromium pages, each test on a Fixture of its own. The
 * pages leave what they got in window.results, and the tests poll it with a deadline, because
 * scripts, bridge answers and events arrive asynchronously. A qrc page gets answers and events, a
 * local test page gets an error, and after its renderer is killed a page can be loaded again and
 * call the bridge.
 */
#include "support/boundedwait.h"
#include "support/pagefixtures.h"
#include "webviewtestbridge.h"

#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <signal.h>

// The container on Chromium: the page reaches the bridge through window.clientAPI only on a
// trusted page, and a killed renderer is reported.
class TestWebViewEngine : public QObject
{
    Q_OBJECT

private:
    // Members are initialised in the order of their declaration, so container must stay before
    // bridge, which is given its address.
    struct Fixture
    {
        KxWebViewContainer container;
        WebViewTestBridge *bridge;

        Fixture()
            : container(nullptr, 0, QStringLiteral("engine_test"), 0, QStringLiteral("velmarimg"))
            , bridge(new WebViewTestBridge(&container, &container))
        {
            // Registered before any load, so that the first page finds the object.
            container.setJavaScriptObject(QStringLiteral("clientAPI"), bridge);
            container.getWebView()->resize(400, 300);
            container.getWebView()->show();
        }

        bool load(const QUrl &url)
        {
            // The spy exists before the load begins, so that its end is not missed. A load that
            // takes over 20 seconds counts as failed, as does one that ends with false.
            QSignalSpy finished(&container, &KxWebViewContainer::loadFinished);
            container.createBrowser(url, 1, 0, false);
            return finished.wait(20000) && finished.last().at(0).toBool();
        }

        // The value of a page expression, as JSON text ("undefined" while it has none).
        QString evaluate(const QString &expression)
        {
            auto *view = qobject_cast<QWebEngineView *>(container.getWebView()->contentWidget());
            return PageFixtures::evaluate(view->page(), expression);
        }
    };

private slots:
    void trustedPageCallsAndHearsEvents()
    {
        QCOMPARE(KxWebViewContainer::backendName(), QStringLiteral("webengine"));
        Fixture f;
        QVERIFY(f.load(QUrl(QStringLiteral("qrc:/tstpages/bridge.html"))));
        MARLO_TRY_COMPARE(f.evaluate("window.results.answer"),
            QStringLiteral("{\"argCount\":1,\"echo\":\"from page\"}"), 10000);
        // The page makes this call by itself on loading; the test has made none.
        QCOMPARE(f.bridge->echoCount, 1);

        f.bridge->eventHandler()->dispatchEvent("refreshPageListener", "{\"bOk\":true}");
        MARLO_TRY_COMPARE(
            f.evaluate("window.results.event"), QStringLiteral("{\"bOk\":true}"), 10000);

        // An object registered after the page loaded reaches the page shown now.
        auto *late = new WebViewTestBridge(&f.container, &f.container);
        f.container.setJavaScriptObject(QStringLiteral("share2019"), late);
        // The promise settles after this expression has been evaluated, so the script stores the
        // answer on window, where it is polled.
        f.evaluate("window.share2019.call('echo', {text: 'late'}).then(function (a) { "
                   "window.results.late = a; })");
        MARLO_TRY_COMPARE(f.evaluate("window.results.late"),
            QStringLiteral("{\"argCount\":1,\"echo\":\"late\"}"), 10000);
        QCOMPARE(late->echoCount, 1);
    }

    void foreignPageCannotCall()
    {
        Fixture f;
        QVERIFY(f.load(QUrl::fromLocalFile(QStringLiteral(WEBVIEW_TEST_PAGES "/foreign.html"))));
        MARLO_TRY_VERIFY(
            f.evaluate("window.results.error").contains("\"callstatus\":\"error\""), 10000);
        // The error alone would not show that the slot was left alone, hence the missing answer
        // and the count of 0.
        QCOMPARE(f.evaluate("window.results.answer"), QStringLiteral("undefined"));
        QCOMPARE(f.bridge->echoCount, 0);
    }

    void killedRendererIsReportedAndTheReloadReachesTheBridge()
    {
        Fixture f;
        QSignalSpy terminated(&f.container, &KxWebViewContainer::renderProcAbnormalTerminate);
        QSignalSpy viewTerminated(
            f.container.getWebView(), &KxWebView::renderProcAbnormalTerminate);
        const QUrl page(QStringLiteral("qrc:/tstpages/bridge.html"));
        QVERIFY(f.load(page));
        // With the first page's call counted here, the 2 at the end means one further call after
        // the reload.
        MARLO_TRY_COMPARE(f.bridge->echoCount, 1, 10000);
        // As the dialogs do, the page is loaded again from within the crash report.
        QSignalSpy finished(&f.container, &KxWebViewContainer::loadFinished);
        // The container is also the receiver, so the connection cannot outlive the fixture that
        // the lambda captures by reference.
        connect(&f.container, &KxWebViewContainer::renderProcAbnormalTerminate, &f.container,
            [&f, page] { f.container.createBrowser(page, 1, 0, false); });
        const qint64 pid = f.container.renderProcessPid();
        // kill takes 0 and negative numbers as groups of processes, so a missing id must stop the
        // test here.
        QVERIFY(pid > 0);
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        QVERIFY(terminated.wait(10000));
        QCOMPARE(viewTerminated.size(), 1);

        // The new renderer's page calls the bridge again and gets its answer.
        MARLO_TRY_VERIFY(!finished.isEmpty(), 20000);
        QVERIFY(finished.last().at(0).toBool());
        // Another id shows that a new process serves the page.
        QVERIFY(f.container.renderProcessPid() != pid);
        MARLO_TRY_COMPARE(f.evaluate("window.results.answer"),
            QStringLiteral("{\"argCount\":1,\"echo\":\"from page\"}"), 10000);
        QCOMPARE(f.bridge->echoCount, 2);
    }
};

QTEST_MAIN(TestWebViewEngine)
#include "tst_webviewengine.moc"
