/*
 * Drives the settings bridge from both ends: a fake web page calls it by method name, and a fake
 * peer process receives what it forwards. init() builds both ends and a new bridge before each
 * data row. A call on the page returns an id at once, and the answer is then polled for under that
 * id, because it arrives through the event loop. Forwarded requests are read from the peer, which
 * stays silent until a test replies or has installed a handler.
 */
#include "classicshare/ksettingwebviewbridge.h"

#include "ipc/knuboipcclient.h"
#include "nuboipc/nuboipc.h"
#include "support/fakenubopeer.h"
#include "support/pagefixtures.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "win/hosthome.h"

#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString bridgeName = QStringLiteral("settingLink");
// Used both as the configured call time-out and as the length of the final wait in
// httpCallEndsWithoutAnswer(), so the two stay in step.
const int shortCallTimeoutMs = 300;

// How a request of the page goes without its answer.
enum class Loss { NotSent, TimedOut, CloudGone };

} // namespace

// Test columns are stored as QVariant, so addColumn<Loss> and QFETCH need this declaration. It has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Loss)

class TestSettingWebViewBridge : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pageCalls_data();
    void pageCalls();
    void pageSignals();
    void httpCallForwardsToTheCloudProcess_data();
    void httpCallForwardsToTheCloudProcess();
    void httpCallAnswers_data();
    void httpCallAnswers();
    void httpCallStaysOnTheCloudService_data();
    void httpCallStaysOnTheCloudService();
    void httpCallEndsWithoutAnswer_data();
    void httpCallEndsWithoutAnswer();
    void requestsInFlightKeepTheirCallbacks();

private:
    // Returns the call id, not the answer. The request names no urlbase, so the bridge's default
    // address applies.
    QString callHttp() const
    {
        return container->fakePage()->call(bridgeName, "httpCall",
            QJsonObject { { "params", QJsonObject { { "type", "get" }, { "urlapi", "/a" } } } });
    }

    // Undefined means that no answer has come yet, which is what the polling loops test for.
    QJsonValue answerOf(const QString &callId) const
    {
        return PageFixtures::singleAnswer(container->fakePage(), callId);
    }

    // Declared before the container, so that at destruction the container goes first and the peer
    // is still there meanwhile.
    std::unique_ptr<FakeNuboPeer> peer;
    std::unique_ptr<KxWebViewContainer> container;
    KSettingWebViewBridge *bridge = nullptr;
};

void TestSettingWebViewBridge::init()
{
    // Cleared first, because a failing QVERIFY returns from init() and would otherwise leave a
    // pointer to the bridge of the previous row.
    bridge = nullptr;
    QVERIFY(PageFixtures::freshPage(peer, container));
    bridge = new KSettingWebViewBridge(container.get(), container.get());
    bridge->setFileId(QStringLiteral("200001"));
    // The page finds the bridge under this name, so it has to equal the name passed to call().
    container->setJavaScriptObject(bridgeName, bridge);
    container->createBrowser(QUrl(QStringLiteral(
        "https://cache.orvix.example/orvix_assets/app/orvix_webviews/orvix_cloud_disk/"
        "share_setting/v2/index.html?fileId=200001")));
    container->fakePage()->finishLoad(true);
    // The library is up before a row takes it away.
    QVERIFY(KNuboIpcClient::instance()->ipcEventObject());
}

void TestSettingWebViewBridge::pageCalls_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("answer");
    QTest::newRow("file id") << "getFileId"
                             << R"({"FileId":"200001","callstatus":"ok"})";
    // memberInfo is a string that holds JSON text, not a nested object. After parsing, its value
    // is {"userRange":0} followed by a line feed, and that line feed is compared too.
    QTest::newRow("member info") << "getMemberInfo"
                                 << R"({"callstatus":"ok","memberInfo":"{\"userRange\":0}\n"})";
    QTest::newRow("unknown method")
        << "noSuchMethod"
        << R"({"callstatus":"error","errormsg":"the method doesn't exist or the params doesn't match"})";
    // An empty method name gets the same answer as an absent field.
    QTest::newRow("no method")
        << ""
        << R"({"callstatus":"error","errormsg":"input json missing 'method' field"})";
    // Without a type the bridge answers ok with no result and forwards nothing.
    QTest::newRow("http call without type") << "httpCall"
                                            << R"({"callstatus":"ok"})";
}

void TestSettingWebViewBridge::pageCalls()
{
    QFETCH(QString, method);
    QFETCH(QString, answer);
    const QString callId = container->fakePage()->call(bridgeName, method, QJsonObject());
    QTRY_VERIFY(!answerOf(callId).isUndefined());
    QCOMPARE(answerOf(callId), QJsonValue(PageFixtures::objectOf(answer)));
    // These rows are answered by the bridge alone, so nothing may have reached the peer.
    QCOMPARE(peer->requests().size(), 0);
}

void TestSettingWebViewBridge::pageSignals()
{
    QSignalSpy back(bridge, &KSettingWebViewBridge::jsBackToLink);
    QSignalSpy closed(bridge, &KSettingWebViewBridge::jsClose);
    QSignalSpy ready(bridge, &KSettingWebViewBridge::jsDataReady);
    container->fakePage()->call(bridgeName, "onDataReady");
    container->fakePage()->call(bridgeName, "backToLink");
    container->fakePage()->call(bridgeName, "close");
    container->fakePage()->call(bridgeName, "showUpgradeVip");
    // One wait covers the three spies. The fourth call emits none of these signals and shows up as
    // a request at the peer instead.
    QTRY_COMPARE(closed.size() + back.size() + ready.size(), 3);
    QVERIFY(peer->waitForRequests(1));
    // The list comparison checks the length as well, so the empty second argument is required. The
    // outer parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(peer->requests().first().args,
        (QStringList {
            "cloud_space_disk&position=upgrade_svip&component=public&payconfig=pc_svip", "" }));
}

void TestSettingWebViewBridge::httpCallForwardsToTheCloudProcess_data()
{
    QTest::addColumn<QString>("params");
    // In order: upper-case method, base address, path, data, content type.
    QTest::addColumn<QStringList>("sent");
    // The row leaves out urlbase and contentType: the first falls back to the default address, the
    // second is sent as an empty string.
    QTest::newRow("text data, default address")
        << R"({"type":"get","urlapi":"/api/v3/links/200001","data":"a=1"})"
        << QStringList { "GET", "https://drive.orvix.example", "/api/v3/links/200001", "a=1", "" };
    // An object is sent as indented JSON text: {"period":3600} becomes three lines with four
    // spaces of indent and a closing line feed.
    QTest::newRow("object data is indented JSON")
        << R"({"type":"put","urlbase":"https://drive.orvix.example","urlapi":"/x","data":{"period":3600},"contentType":"application/json"})"
        << QStringList { "PUT", "https://drive.orvix.example", "/x", "{\n    \"period\": 3600\n}\n",
               "application/json" };
}

void TestSettingWebViewBridge::httpCallForwardsToTheCloudProcess()
{
    QFETCH(QString, params);
    QFETCH(QStringList, sent);
    const QString callId = container->fakePage()->call(
        bridgeName, "httpCall", QJsonObject { { "params", PageFixtures::objectOf(params) } });
    QVERIFY(peer->waitForRequests(1));
    QCOMPARE(peer->requests().first().method, QStringLiteral("sendAuthHttpRequest"));
    QCOMPARE(peer->requests().first().args, sent);
    // No handler is installed, so an answer at this point would mean that the bridge had not
    // waited for the reply.
    QVERIFY(answerOf(callId).isUndefined());
}

void TestSettingWebViewBridge::httpCallAnswers_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("answer");
    QTest::newRow("JSON content")
        << true << R"({"result":"ok"})"
        << R"({"callstatus":"ok","http_code":"200","result":{"result":"ok"}})";
    // The request itself succeeded, so callstatus stays ok and only result turns null.
    QTest::newRow("content that is no JSON")
        << true << "<html>"
        << R"({"callstatus":"ok","http_code":"200","result":null})";
    // The handler still sends status 200 here, but the failure flag wins and no http_code reaches
    // the page.
    QTest::newRow("failed request")
        << false << ""
        << R"({"callstatus":"error","errormsg":"sendAuthHttpRequest failed"})";
}

void TestSettingWebViewBridge::httpCallAnswers()
{
    QFETCH(bool, ok);
    QFETCH(QString, content);
    QFETCH(QString, answer);
    // Installed before the call, so the reply is ready when the request arrives. The values are
    // captured by copy because the handler runs later, from the event loop.
    peer->onMethod(
        "sendAuthHttpRequest", [ok, content](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            p.replyRpc(r, ok, { { "statusCode", "200" }, { "contentData", content } });
        });
    const QString callId = container->fakePage()->call(bridgeName, "httpCall",
        QJsonObject { { "params", QJsonObject { { "type", "get" }, { "urlapi", "/a" } } } });
    QTRY_VERIFY(!answerOf(callId).isUndefined());
    QCOMPARE(answerOf(callId), QJsonValue(PageFixtures::objectOf(answer)));

    // An address outside the cloud services gets the user's session never.
    peer->clear();
    const QString foreign = container->fakePage()->call(bridgeName, "httpCall",
        QJsonObject { { "params",
            QJsonObject { { "type", "get" }, { "urlapi", "/a" },
                { "urlbase", "https://collector.example.net" } } } });
    QTRY_VERIFY(!answerOf(foreign).isUndefined());
    QCOMPARE(answerOf(foreign).toObject().value("callstatus"), QJsonValue("error"));
    QCOMPARE(peer->requests().size(), 0);
}

void TestSettingWebViewBridge::httpCallStaysOnTheCloudService_data()
{
    // The cloud process sends to base and path joined as text, with the user's session.
    QTest::addColumn<QString>("urlapi");
    QTest::addColumn<bool>("sent");
    QTest::newRow("plain path with a query") << "/api/v3/links/200001?fields=range" << true;
    QTest::newRow("address of its own") << "https://collector.example.net/a" << false;
    QTest::newRow("host after a double slash") << "//collector.example.net/a" << false;
    QTest::newRow("user part moves the host") << "@collector.example.net/a" << false;
    // Joined, the host becomes drive.orvix.example.collector.example.net, a name under another
    // domain.
    QTest::newRow("no leading slash extends the host") << ".collector.example.net/a" << false;
    QTest::newRow("another port") << ":8443/a" << false;
    QTest::newRow("parent step") << "/api/../../oauth/token" << false;
    // %2e and %2E both decode to a dot, so this is the row above in another spelling and has to be
    // refused alike.
    QTest::newRow("encoded parent step") << "/api/%2e%2E/oauth/token" << false;
    // The C++ literal holds one backslash. Browsers read it as a slash in web addresses, which
    // makes this equal to the double slash row.
    QTest::newRow("backslash") << "/\\collector.example.net/a" << false;
}

void TestSettingWebViewBridge::httpCallStaysOnTheCloudService()
{
    QFETCH(QString, urlapi);
    QFETCH(bool, sent);
    const QString callId = container->fakePage()->call(bridgeName, "httpCall",
        QJsonObject { { "params", QJsonObject { { "type", "get" }, { "urlapi", urlapi } } } });
    if (sent) {
        QVERIFY(peer->waitForRequests(1));
        // Index 2 is the path. It has to arrive unchanged, query included.
        QCOMPARE(peer->requests().first().args.at(2), urlapi);
        return;
    }
    QTRY_VERIFY(!answerOf(callId).isUndefined());
    QCOMPARE(answerOf(callId),
        QJsonValue(PageFixtures::objectOf(
            R"({"callstatus":"error","errormsg":"the address is not a cloud service address"})")));
    QCOMPARE(peer->requests().size(), 0);
}

void TestSettingWebViewBridge::httpCallEndsWithoutAnswer_data()
{
    QTest::addColumn<Loss>("loss");
    QTest::addColumn<QString>("answer");
    QTest::newRow("not sent")
        << Loss::NotSent << R"({"callstatus":"error","errormsg":"sendAuthHttpRequest not sent"})";
    QTest::newRow("no reply in time, then a late one")
        << Loss::TimedOut << R"({"callstatus":"error","errormsg":"sendAuthHttpRequest timed out"})";
    QTest::newRow("cloud process gone")
        << Loss::CloudGone
        << R"({"callstatus":"error","errormsg":"sendAuthHttpRequest failed, the cloud process is gone"})";
}

void TestSettingWebViewBridge::httpCallEndsWithoutAnswer()
{
    QFETCH(Loss, loss);
    QFETCH(QString, answer);
    // The temporary QSettings object is destroyed at the end of the statement and writes the file
    // then, so the value is on disk before the call starts.
    QSettings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("nuboipc/callTimeoutMs"), shortCallTimeoutMs);
    if (loss == Loss::NotSent)
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
    const QString callId = callHttp();
    if (loss == Loss::CloudGone) {
        // The request has to be in flight before the connection drops, otherwise this would be the
        // not sent case.
        QVERIFY(peer->waitForRequests(1));
        QMetaObject::invokeMethod(NuboIpcEventObject(), "SocketDisconnected");
    }
    QTRY_VERIFY(!answerOf(callId).isUndefined());
    QCOMPARE(answerOf(callId), QJsonValue(PageFixtures::objectOf(answer)));
    // Exactly one request also shows that a lost call is not sent a second time.
    QCOMPARE(peer->requests().size(), loss == Loss::NotSent ? 0 : 1);

    // What comes afterwards is not the page's any more: one answer, the first.
    if (loss != Loss::NotSent)
        peer->replyRpc(peer->requests().first(), true, { { "statusCode", "200" } });
    QTest::qWait(shortCallTimeoutMs); // Past the time-out nothing answers again.
    // A late reply, or the timer still running after the cloud process went, would show up here as
    // a second answer.
    QCOMPARE(container->fakePage()->answersTo(callId).size(), 1);
}

void TestSettingWebViewBridge::requestsInFlightKeepTheirCallbacks()
{
    const QString first = callHttp();
    const QString second = callHttp();
    QVERIFY(peer->waitForRequests(2));
    // Replies go out in reverse order and with different outcomes. Were they matched by arrival,
    // the first call would get the 201 and the second the error.
    peer->replyRpc(peer->requests().at(1), true, { { "statusCode", "201" } });
    peer->replyRpc(peer->requests().at(0), false, {});
    QTRY_VERIFY(!answerOf(first).isUndefined() && !answerOf(second).isUndefined());
    QCOMPARE(answerOf(second).toObject().value("http_code"), QJsonValue("201"));
    QCOMPARE(answerOf(first).toObject().value("callstatus"), QJsonValue("error"));
}

int main(int argc, char **argv)
{
    // The tests need this application class with a domain manager set, so QTEST_MAIN is not used.
    // Both objects live on the stack until qExec() returns.
    KCoreApplication application(argc, argv);
    KDomainMgr domains;
    application.setDomainMgr(&domains);
    TestSettingWebViewBridge test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingwebviewbridge.moc"
