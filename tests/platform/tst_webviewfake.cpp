/*
 * Drives the web view container on its fake backend, where a KxFakeWebPage plays the page: it
 * makes calls, collects answers and events, and ends a load or crashes on command. A call goes
 * through the container's dispatcher to a slot of the object registered under the given name, and
 * its answer comes back under the call's id, at once or later through a saved context. The tests
 * check which pages and slots are let through, that a call is answered once, and what the
 * container reports about loads, crashes, cookies and keys.
 */
#include "ui/kit/kitfigures.h"
#include "webviewtestbridge.h"

#include "hux/huxdirs.h"
#include "win/hosthome.h"
#include "zeqlite/kxcommonjsapi.h"
#include "zeqlite/kxcommonwebwidget.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "zeqlite/webview/kxwebviewdispatcher.h"
#include "zeqlite/kxwebviewjsobject.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QSize>
#include <QStackedLayout>
#include <QtTest>

namespace {

// Gives the file address of a page below the marlo resource directory, whose pages may use the
// bridge. The default is the page a Fixture loads.
QUrl modulePage(const QString &relative = QStringLiteral("mui/default/res/marlo/web/index.html"))
{
    return QUrl::fromLocalFile(
        QDir(hux::dirs::resources(QStringLiteral("marlo"))).filePath(relative));
}

} // namespace

// A bridge in the callback style: answers through the callback the call names.
class ClassicBridge : public KxWebViewJSObject
{
    Q_OBJECT

public:
    using KxWebViewJSObject::KxWebViewJSObject;

public slots:
    // Fills in the result and sends nothing itself; callbackStyleBridge checks that exactly one
    // answer still comes.
    void getFileId(KxWebViewJSContext &context) { context.result()["FileId"] = "f-1"; }
};

// A plain object registered on the page: its own public slots are callable, Qt's are not.
class PlainPageObject : public QObject
{
    Q_OBJECT

public:
    QSize size;
    QString text;

public slots:
    // The page sends an object with width and height, which arrives here converted to a QSize.
    void onSetDlgSize(QSize value) { size = value; }
    // A QString parameter receives the call's whole argument object as JSON text.
    void jsAsynCall(QString value) { text = value; }
};

// Adds a slot that commonWebWidget calls from the page, which shows that the object made by
// createJsApi was really registered.
class TestCommonApi : public KxCommonJsApi
{
    Q_OBJECT

public:
    using KxCommonJsApi::KxCommonJsApi;

public slots:
    void notifyWebPageInitialed(KxWebViewJSContext &context) { context.result()["seen"] = true; }
};

class TestWebWidget : public KxCommonWebWidget
{
    Q_OBJECT

public:
    using KxCommonWebWidget::KxCommonWebWidget;

protected:
    QObject *createJsApi() override { return new TestCommonApi(webViewContainer(), nullptr); }
    QString errorPageUrl() override
    {
        // A local path, the form that init and reload are given too; the test later finds it
        // loaded as a file address.
        return modulePage(QStringLiteral("mui/error.html")).toLocalFile();
    }
};

class TestWebViewFake : public QObject
{
    Q_OBJECT

private:
    // The container must stay the first member: bridge is given its address and page is taken from
    // it, and members are initialised in the order of their declaration.
    struct Fixture
    {
        KxWebViewContainer container;
        WebViewTestBridge *bridge;
        KxFakeWebPage *page;

        explicit Fixture(const QUrl &url = modulePage())
            : container(
                nullptr, 0, QStringLiteral("test_container"), 0, QStringLiteral("velmarimg"))
            , bridge(new WebViewTestBridge(&container, &container))
            , page(container.fakePage())
        {
            // Registered before createBrowser, so that the page has the object from its first
            // call.
            container.setJavaScriptObject(QStringLiteral("clientAPI"), bridge);
            // The load is left unfinished. The fake page takes calls all the same, and a test that
            // needs the end of a load calls finishLoad itself.
            container.createBrowser(url, 1, 0, false);
        }
    };

private slots:
    void backendIsFake()
    {
        QCOMPARE(KxWebViewContainer::backendName(), QStringLiteral("fake"));
        Fixture f;
        QVERIFY(f.page);
        QCOMPARE(f.page->bridgeNames(), QStringList { QStringLiteral("clientAPI") });
    }

    void callAnswers_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("echo");
        QTest::addColumn<int>("echoCount");

        QTest::newRow("immediate answer") << "clientAPI"
                                          << "echo" << true << "hi" << 1;
        QTest::newRow("unknown method") << "clientAPI"
                                        << "noSuchMethod" << false << "" << 0;
        // Qt's meta-object lists private slots as well, so a lookup by name alone would find this
        // one. secretReached would show that it had run.
        QTest::newRow("private slot") << "clientAPI"
                                      << "secret" << false << "" << 0;
        // A public slot of QObject, which would destroy the bridge if a page could call what is
        // inherited from Qt.
        QTest::newRow("inherited Qt slot") << "clientAPI"
                                           << "deleteLater" << false << "" << 0;
        // Nothing is registered under this name, yet the page still gets an answer, with ok false.
        QTest::newRow("unknown object") << "otherAPI"
                                        << "echo" << false << "" << 0;
    }

    void callAnswers()
    {
        QFETCH(QString, object);
        QFETCH(QString, method);
        QFETCH(bool, ok);
        QFETCH(QString, echo);
        QFETCH(int, echoCount);

        Fixture f;
        const QString id = f.page->call(object, method, QJsonObject { { "text", "hi" } });
        const auto answers = f.page->answersTo(id);
        // Holds for refused calls too, so that the page is not left waiting.
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).ok, ok);
        QCOMPARE(f.bridge->echoCount, echoCount);
        QVERIFY(!f.bridge->secretReached);
        if (ok) {
            QCOMPARE(answers.at(0).value.toObject().value("echo").toString(), echo);
            // "method" and "callback" are the call's, not the page's arguments.
            QCOMPARE(answers.at(0).value.toObject().value("argCount").toInt(), 1);
        } else if (object == QLatin1String("clientAPI")) {
            QCOMPARE(answers.at(0).value.toObject().value("callstatus").toString(),
                QStringLiteral("error"));
        }
    }

    void deferredAnswerComesOnce()
    {
        Fixture f;
        const QString id = f.page->call("clientAPI", "later");
        // The bridge has kept the call's context and returned without answering, so the page has
        // nothing yet.
        QVERIFY(f.page->answersTo(id).isEmpty());

        f.bridge->answerSaved("late");
        // Goes through the same saved context and must be dropped: the page ends up with one
        // answer, "late" and not "again".
        f.bridge->answerSaved("again");
        const auto answers = f.page->answersTo(id);
        QCOMPARE(answers.size(), 1);
        QVERIFY(answers.at(0).ok);
        QCOMPARE(answers.at(0).value.toObject().value("value").toString(), QStringLiteral("late"));
    }

    void answerGivenDuringTheCallComesWithItsReply_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("method");
        // -1: no answer in the reply, it comes later through answered().
        QTest::addColumn<int>("okInReply");

        QTest::newRow("immediate answer") << "clientAPI"
                                          << "echo" << 1;
        // A refusal is also settled during the call, hence 0 and not -1.
        QTest::newRow("refused") << "otherAPI"
                                 << "echo" << 0;
        QTest::newRow("deferred answer") << "clientAPI"
                                         << "later" << -1;
    }

    void answerGivenDuringTheCallComesWithItsReply()
    {
        QFETCH(QString, object);
        QFETCH(QString, method);
        QFETCH(int, okInReply);

        Fixture f;
        KxWebViewDispatcher *dispatcher = f.container.dispatcher();
        QSignalSpy answered(dispatcher, &KxWebViewDispatcher::answered);
        // callNow returns the answer if it was given during the call, and an empty map if not. Its
        // last argument is the call's id, which answered() later hands back as its first argument.
        const QVariantMap reply = dispatcher->callNow(
            object, method, QStringLiteral(R"({"text":"hi"})"), QStringLiteral("p:1"));
        // For echo okInReply is 1, so the map must have content; for later it is -1, so the map
        // must be empty.
        QCOMPARE(reply.isEmpty(), okInReply < 0);
        if (okInReply >= 0) {
            QCOMPARE(reply.value(QStringLiteral("ok")).toBool(), okInReply == 1);
            // An answer that is in the reply must not be signalled as well, or the page would get
            // it twice.
            QCOMPARE(answered.count(), 0);
            return;
        }
        QCOMPARE(answered.count(), 0);
        f.bridge->answerSaved("late");
        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered.first().at(0).toString(), QStringLiteral("p:1"));
        QVERIFY(answered.first().at(2).toString().contains(QLatin1String("late")));
    }

    void callInsideACallKeepsEachAnswer()
    {
        Fixture f;
        KxWebViewDispatcher *dispatcher = f.container.dispatcher();
        // Still open when the outer call starts, so that three calls are under way at once.
        const QString deferred = f.page->call("clientAPI", "later");
        QVariantMap inner;
        // Inside the outer call another page call runs, and the deferred call is answered.
        connect(f.bridge, &WebViewTestBridge::nested, this, [&] {
            // Runs directly within the outer call, so inner is filled before callNow returns
            // below. If the dispatcher kept a single place for the current reply, this answer or
            // the late one would overwrite the outer call's.
            inner = dispatcher->callNow(QStringLiteral("clientAPI"), QStringLiteral("echo"),
                QStringLiteral(R"({"text":"inner"})"), QStringLiteral("p:inner"));
            f.bridge->answerSaved("late");
        });
        const QVariantMap outer
            = dispatcher->callNow(QStringLiteral("clientAPI"), QStringLiteral("nest"),
                QStringLiteral(R"({"text":"outer"})"), QStringLiteral("p:outer"));
        QVERIFY(inner.value(QStringLiteral("text")).toString().contains(QLatin1String("inner")));
        QVERIFY(outer.value(QStringLiteral("text")).toString().contains(QLatin1String("outer")));
        // The deferred answer went to the page call it belongs to and into neither of the two
        // replies.
        QCOMPARE(f.page->answersTo(deferred).size(), 1);
        QVERIFY(f.page->answersTo(deferred).first().ok);
    }

    void replacedOrDroppedDeferredCallGetsAnError()
    {
        Fixture f;
        const QString first = f.page->call("clientAPI", "later");
        const QString second = f.page->call("clientAPI", "later");
        // The first call's only holder was replaced: it must not hang.
        QCOMPARE(f.page->answersTo(first).size(), 1);
        QVERIFY(!f.page->answersTo(first).at(0).ok);
        // The bridge still holds this call's context, so it stays open until answerSaved.
        QVERIFY(f.page->answersTo(second).isEmpty());

        f.bridge->answerSaved("for second");
        QCOMPARE(f.page->answersTo(second).size(), 1);
        QVERIFY(f.page->answersTo(second).at(0).ok);

        const QString third = f.page->call("clientAPI", "later");
        // An empty context replaces the last hold on the third call, which ends it with an error
        // just as a newer call would.
        f.bridge->saved = KxWebViewJSContext();
        QCOMPARE(f.page->answersTo(third).size(), 1);
        QVERIFY(!f.page->answersTo(third).at(0).ok);
        // One answer for each of the three calls: ending a call by dropping it and answering
        // another one later adds none.
        QCOMPARE(f.page->answers().size(), 3);
    }

    void pageOrigins_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("module page") << modulePage() << true;
        QTest::newRow("module page with query and route")
            << QUrl(modulePage().toString() + "?fileId=1#/member") << true;
        QTest::newRow("qrc page") << QUrl("qrc:/pages/index.html") << true;
        QTest::newRow("cloud base domain") << QUrl("https://www.orvix.example/share") << true;
        QTest::newRow("cloud subdomain") << QUrl("https://any.docs.orvix.example/x") << true;
        // The same host is accepted over https in the row "cloud base domain", so here the scheme
        // alone decides.
        QTest::newRow("cloud domain over http") << QUrl("http://www.orvix.example/share") << false;
        QTest::newRow("look-alike host") << QUrl("https://evilorvix.example/x") << false;
        // The cloud domain stands in the path here; what counts is the host.
        QTest::newRow("foreign host") << QUrl("https://example.com/orvix.example") << false;
        QTest::newRow("loopback") << QUrl("http://127.0.0.1:8080/index.html") << false;
        QTest::newRow("file outside the module") << QUrl::fromLocalFile("/tmp/index.html") << false;
        // The path begins with the module's directory and then leaves it through ../.., so it has
        // to be resolved before it is compared.
        QTest::newRow("file escaping the module")
            << QUrl::fromLocalFile(hux::dirs::resources("marlo") + "/../../outside.html") << false;
        QTest::newRow("data page") << QUrl("data:text/html,<p>x</p>") << false;
    }

    void pageOrigins()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, accepted);

        // The object is registered whatever the address is, so a refusal comes from the check made
        // for the call.
        Fixture f(url);
        const QString id = f.page->call("clientAPI", "echo", QJsonObject { { "text", "x" } });
        QCOMPARE(f.page->answersTo(id).size(), 1);
        QCOMPARE(f.page->answersTo(id).at(0).ok, accepted);
        // A refused call must not run the slot at all; an error answer alone would not show that.
        QCOMPARE(f.bridge->echoCount, accepted ? 1 : 0);
    }

    void configuredDomainIsTrusted()
    {
        QSettings settings(win::hostHomeFile("settings/domains.ini"), QSettings::IniFormat);
        settings.setValue("domains/folia", "https://docs.intra.test:8443");
        // Written out before a container is made, so that the domain is in the file when the
        // page's origin is judged.
        settings.sync();

        Fixture trusted(QUrl("https://docs.intra.test:8443/page"));
        QVERIFY(trusted.page->answersTo(trusted.page->call("clientAPI", "echo")).at(0).ok);
        // The port is part of the configured address: without 8443 the same host is a different
        // origin and is refused.
        Fixture otherPort(QUrl("https://docs.intra.test/page"));
        QVERIFY(!otherPort.page->answersTo(otherPort.page->call("clientAPI", "echo")).at(0).ok);
        // Removed so that docs.intra.test does not stay trusted for later tests.
        QFile::remove(win::hostHomeFile("settings/domains.ini"));
    }

    void followedLinkDoesNotTakeTheBridge()
    {
        Fixture f;
        // Left open on purpose; it is answered after another page has taken this one's place.
        const QString pending = f.page->call("clientAPI", "later");
        f.bridge->eventHandler()->addEventListener("refreshPageListener", "onRefresh", false);

        // The page moves on by itself here, with no createBrowser or loadURL from the host, so the
        // new address has not been chosen by the host.
        f.page->followLink(QUrl("https://example.com/"));
        const QString refused = f.page->call("clientAPI", "echo");
        QVERIFY(!f.page->answersTo(refused).at(0).ok);
        QCOMPARE(f.bridge->echoCount, 0);

        // What was meant for the loaded page does not reach the one shown now.
        f.bridge->answerSaved("secret");
        f.bridge->eventHandler()->dispatchEvent("refreshPageListener", "{\"bOk\":true}");
        // Not even an error is delivered: the page shown now did not make this call.
        QVERIFY(f.page->answersTo(pending).isEmpty());
        QVERIFY(f.page->pushes().isEmpty());

        // A route change inside the same page keeps it.
        f.page->followLink(QUrl(modulePage().toString() + "#/permission"));
        // example.com was shown until now, so the link led back to the module page, and calls are
        // answered again.
        QVERIFY(f.page->answersTo(f.page->call("clientAPI", "echo")).at(0).ok);
    }

    void eventsReachThePage()
    {
        Fixture f;
        // Ties the page function onRefresh to refreshPageListener; the other event below gets no
        // function.
        f.page->call("clientAPI", "subscribe", QJsonObject { { "callbackName", "onRefresh" } });
        f.bridge->eventHandler()->dispatchEvent("refreshPageListener", "{\"bOk\":true}");
        f.bridge->eventHandler()->dispatchEvent("vipInfoChangedListener", "{\"result\":true}");

        QCOMPARE(f.page->events("refreshPageListener").size(), 1);
        QCOMPARE(
            f.page->events("refreshPageListener").at(0).toObject().value("bOk").toBool(), true);
        // An event goes out in two ways: under its own name with the JSON parsed, and as a call of
        // the function tied to it, which gets the text as it was given.
        QCOMPARE(f.page->functionCalls("onRefresh"), QStringList { "{\"bOk\":true}" });
        QCOMPARE(f.page->events("vipInfoChangedListener").size(), 1);
        QVERIFY(f.page->functionCalls("vipInfoChangedListener").isEmpty());
    }

    void loadSignals()
    {
        // Built without the Fixture, whose constructor calls createBrowser before a spy could be
        // connected.
        KxWebViewContainer container(nullptr, 0, "c", 0, "velmarimg");
        QSignalSpy created(&container, &KxWebViewContainer::browserCreated);
        QSignalSpy started(&container, &KxWebViewContainer::loadStart);
        QSignalSpy startedPlain(&container, &KxWebViewContainer::loadStarted);
        QSignalSpy finished(&container, &KxWebViewContainer::loadFinished);
        QSignalSpy failed(&container, &KxWebViewContainer::loadError);

        container.createBrowser(modulePage(), 1, 0, false);
        // The signal is not emitted within createBrowser, so a host can still connect after that
        // call. QTRY_COMPARE then runs the event loop, which lets the signals come.
        QVERIFY(created.isEmpty());
        QTRY_COMPARE(started.size(), 1);
        // By the time the load has started, the browser has been reported as created.
        QCOMPARE(created.size(), 1);
        QCOMPARE(startedPlain.size(), 1);
        QCOMPARE(container.getMainFrameLoadedUrl(), modulePage());

        container.fakePage()->finishLoad(false, "net::ERR_NAME_NOT_RESOLVED", -105);
        // A failed load is reported twice, by loadError with the address and the code -105, and by
        // loadFinished with false.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), modulePage().toString());
        QCOMPARE(failed.at(0).at(2).toInt(), -105);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);

        container.loadURL(QUrl("https://www.orvix.example/"));
        container.fakePage()->finishLoad(true);
        QCOMPARE(finished.last().at(0).toBool(), true);
        // The address that failed stays in the list, which holds what was requested, in order, and
        // not what succeeded.
        QCOMPARE(container.fakePage()->loadedUrls(),
            (QList<QUrl> { modulePage(), QUrl("https://www.orvix.example/") }));
    }

    void renderProcessCrash()
    {
        Fixture f;
        QSignalSpy terminated(&f.container, &KxWebViewContainer::renderProcAbnormalTerminate);
        QSignalSpy viewTerminated(
            f.container.getWebView(), &KxWebView::renderProcAbnormalTerminate);
        f.page->crashRenderProcess(KxWebViewRenderProcessKilled, 9);
        QCOMPARE(terminated.size(), 1);
        // The two signals carry different things: the container's gives the kind of termination,
        // the view's the number, here 9.
        QCOMPARE(terminated.at(0).at(0).value<KxWebViewRenderProcessAbnormalTermination>(),
            KxWebViewRenderProcessKilled);
        QCOMPARE(viewTerminated.size(), 1);
        QCOMPARE(viewTerminated.at(0).at(0).toInt(), 9);
    }

    void cookiesKeepTheirFlags()
    {
        Fixture f;
        QNetworkCookie session("orvix_sid", "s-1");
        session.setDomain(".orvix.example");
        session.setPath("/");
        session.setSecure(true);
        // Both flags are off by default in QNetworkCookie, so finding them set below shows that
        // they were carried over.
        session.setHttpOnly(true);
        bool reported = false;
        f.container.setCookie(
            QUrl("https://drive.orvix.example"), session, [&](bool ok) { reported = ok; });
        // On this backend the callback has run before setCookie returns, so no waiting is needed.
        QVERIFY(reported);
        QCOMPARE(f.page->cookies().size(), 1);
        QVERIFY(f.page->cookies().at(0).isHttpOnly());
        QVERIFY(f.page->cookies().at(0).isSecure());
        // The address is kept beside the cookie and does not replace its domain, .orvix.example.
        QCOMPARE(f.page->cookieUrls().at(0), QUrl("https://drive.orvix.example"));
    }

    void escapeKeyBecomesWindowMessage()
    {
        Fixture f;
        QSignalSpy messages(&f.container, &KxWebViewContainer::chromeWidgetWinMessage);
        QTest::keyPress(f.container.getWebView(), Qt::Key_Escape);
        QTest::keyRelease(f.container.getWebView(), Qt::Key_Escape);
        // One message for the press and one for the release, so index 1 is the release. In it,
        // argument 1 is the message and argument 2 the key.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(1).at(1).toUInt(), KitFigures::keyUpMessage);
        QCOMPARE(messages.at(1).at(2).toUInt(), KitFigures::escapeKey);
    }

    void callbackStyleBridge()
    {
        Fixture f;
        auto *classic = new ClassicBridge(&f.container, &f.container);
        f.container.setJavaScriptObject("settingLink", classic);
        const auto known = f.page->answersTo(f.page->call("settingLink", "getFileId"));
        QCOMPARE(known.size(), 1);
        QCOMPARE(known.at(0).value.toObject().value("FileId").toString(), QStringLiteral("f-1"));
        const auto unknown = f.page->answersTo(f.page->call("settingLink", "nothing"));
        // An unknown method is answered here as well, with the same error value as on clientAPI.
        QCOMPARE(unknown.size(), 1);
        QCOMPARE(
            unknown.at(0).value.toObject().value("callstatus").toString(), QStringLiteral("error"));
    }

    void plainObjectSlots()
    {
        Fixture f;
        // Declared after the fixture, so it is destroyed first; the container must not need a
        // registered object when it is destroyed itself.
        PlainPageObject object;
        f.container.setJavaScriptObject("dialogAPI", &object);
        QVERIFY(f.page
                    ->answersTo(f.page->call("dialogAPI", "onSetDlgSize",
                        QJsonObject { { "width", 450 }, { "height", 481 } }))
                    .at(0)
                    .ok);
        QCOMPARE(object.size, QSize(450, 481));
        QVERIFY(f.page
                    ->answersTo(f.page->call(
                        "dialogAPI", "jsAsynCall", QJsonObject { { "method", "jsCloseWindow" } }))
                    .at(0)
                    .ok);
        // The entry named method belongs to the page's arguments here and is passed on with them;
        // the slot to call was named separately.
        QCOMPARE(object.text, QStringLiteral("{\"method\":\"jsCloseWindow\"}"));
        // The object lives on the stack, so a deleteLater that got through would delete something
        // that was not made with new.
        QVERIFY(!f.page->answersTo(f.page->call("dialogAPI", "deleteLater")).at(0).ok);
    }

    void commonWebWidget()
    {
        TestWebWidget widget;
        widget.init(modulePage().toLocalFile(), "marlo_share_folder_template", true);
        KxWebViewContainer *container = widget.webViewContainer();
        QVERIFY(container);
        auto *stack = qobject_cast<QStackedLayout *>(widget.layout());
        QVERIFY(stack);
        // After init the loading widget covers the web view, which comes to the front when the
        // load ends.
        QCOMPARE(stack->currentWidget(), widget.loadingWidget());
        const QString id = container->fakePage()->call(
            KxCommonWebWidget::defaultJsApiName(), "notifyWebPageInitialed");
        QVERIFY(container->fakePage()->answersTo(id).at(0).ok);

        // On failure the widget asks for its error page and brings the web view forward at once,
        // with no second finishLoad.
        container->fakePage()->finishLoad(false);
        QCOMPARE(container->fakePage()->loadedUrls().last(), modulePage("mui/error.html"));
        QCOMPARE(stack->currentWidget(), container->getWebView());

        widget.reload(modulePage().toLocalFile(), "marlo_share_folder_template");
        QCOMPARE(stack->currentWidget(), widget.loadingWidget());
        // The three are the page from init, the error page and the page again from reload.
        QCOMPARE(container->fakePage()->loadedUrls().size(), 3);
    }
};

QTEST_MAIN(TestWebViewFake)
#include "tst_webviewfake.moc"
