/*
 * Checks what KNuboIpcClient sends to the cloud process and what it makes of the replies, with
 * FakeNuboPeer in that process's place. A typical test calls the client, takes the single recorded
 * request through onlyRequest, answers it and waits for the client's signal on a QSignalSpy. The
 * login tests instead hold a named mutex to make the cloud process appear to run, and watch
 * StartRecorder for started command lines. The peer is new for each test row, but the client is
 * one shared instance, so what it remembers carries over between tests.
 */
#include "ipc/knuboipcclient.h"
#include "support/fakenubopeer.h"
#include "tests/ipc/startrecorder.h"

#include "hux/kcmc.h"
#include "hux/korvixcloudsettings.h"
#include "win/namedmutex.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/knuboipclogincache.h"

#include <QSignalSpy>
#include <QtTest>

#include "nubo_types.h"

namespace {

const QString loginCommand = QStringLiteral("zeqnubo://type=openWebsite&jsStr=logintype:select");

// The host's own account proxy, recording the logins it is asked for.
class RecordingProxy : public KCloudSvrProxy
{
public:
    void login(int adType, const QString &extra, const QString &loginSrc) override
    {
        // A call login(0, "", "") is kept as "0||". The two strings go in through one arg call, so
        // a percent marker inside extra would not be replaced by loginSrc.
        logins << QStringLiteral("%1|%2|%3").arg(adType).arg(extra, loginSrc);
    }
    void onNuboEvent(const QString &, const QVariantMap &) override { }

    QStringList logins;
};

NuboIpcResult methodListResult(const QStringList &values, int code)
{
    NuboIpcResult result;
    result.code = code;
    for (const QString &value : values)
        result.values.push_back(value.toStdString());
    return result;
}

// Builds a getNuboVersion reply. A null version leaves the nuboVersion key out altogether, whereas
// an empty but non-null one would be sent as an empty value.
NuboIpcResult versionResult(const QString &version, int code)
{
    NuboIpcResult result;
    result.code = code;
    if (!version.isNull())
        result.result["nuboVersion"] = version.toStdString();
    return result;
}

struct LoginRow
{
    // The login call's arguments, under the application name.
    QString extra;
    QString adType;
    QString loginSrc;
    QString appName;
    // Whether the cloud process runs.
    bool running;
    // The cmdNotify list when running; the one start command line otherwise.
    QStringList sent;
};

struct CloudRootRow
{
    // The login record's cloud roots.
    QString root;
    QString secondRoot;
    QStringList rootList;
    QStringList secondRootList;
    QString path;
    // Whether the path counts as under a cloud root.
    bool under;
};

} // namespace

Q_DECLARE_METATYPE(LoginRow)
Q_DECLARE_METATYPE(CloudRootRow)

class TestIpcClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void methodList_data();
    void methodList();
    void versionReplies();
    void cloudFileInfo_data();
    void cloudFileInfo();
    void login_data();
    void login();
    void loginThroughHostProxy();
    void userTypes_data();
    void userTypes();
    void cloudRoot_data();
    void cloudRoot();
    void hostProxyLoginSignal();

private:
    const FakeNuboPeer::Request *onlyRequest();

    FakeNuboPeer *peer = nullptr;
    KNuboIpcClient *client = KNuboIpcClient::instance();
};

// Runs before each test row. Both switches are put back to false here because methodList and
// loginThroughHostProxy change them and do not restore them.
void TestIpcClient::init()
{
    peer = new FakeNuboPeer;
    hux::kcmc::setForTest(QStringLiteral("IntranetVersion"), QStringLiteral("support"), false);
    hux::kcmc::setForTest(
        QStringLiteral("NewShareCloudSvrLogin"), QStringLiteral("support"), false);
}

void TestIpcClient::cleanup()
{
    delete peer;
    peer = nullptr;
}

// Waits for a request and returns it only if it is the sole one, else nullptr. The failure goes
// back as a value because a QVERIFY in here would leave just this helper, so callers must check
// the pointer before use.
const FakeNuboPeer::Request *TestIpcClient::onlyRequest()
{
    if (!peer->waitForRequests(1) || peer->requests().size() != 1)
        return nullptr;
    return &peer->requests().first();
}

// The rows pin down one rule: support is reported when the request is answered with code 0, the
// build is not intranet, and some entry starts with getRoamingFileStateEx followed by a bracket,
// in upper or lower case.
void TestIpcClient::methodList_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("intranet");
    QTest::addColumn<bool>("support");

    const QStringList usual { "getLinkInfo(string)", "getRoamingFileStateEx(string, int)" };
    QTest::newRow("method among others") << usual << true << 0 << false << true;
    QTest::newRow("method in capitals")
        << QStringList { "GETROAMINGFILESTATEEX(x)" } << true << 0 << false << true;
    QTest::newRow("bare method name")
        << QStringList { "getRoamingFileStateEx" } << true << 0 << false << false;
    QTest::newRow("method not at the start")
        << QStringList { " getRoamingFileStateEx(x)" } << true << 0 << false << false;
    QTest::newRow("older method") << QStringList { "getRoamingFileState(x)" } << true << 0 << false
                                  << false;
    QTest::newRow("empty list") << QStringList() << true << 0 << false << false;
    QTest::newRow("intranet build") << usual << true << 0 << true << false;
    QTest::newRow("not answered") << usual << false << 0 << false << false;
    QTest::newRow("error code") << usual << true << 3 << false << false;
}

void TestIpcClient::methodList()
{
    QFETCH(QStringList, values);
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(bool, intranet);
    QFETCH(bool, support);

    hux::kcmc::setForTest(QStringLiteral("IntranetVersion"), QStringLiteral("support"), intranet);
    QSignalSpy spy(client, &KNuboIpcClient::sigSupportNewShare);
    client->getMethodList();
    const FakeNuboPeer::Request *request = onlyRequest();
    QVERIFY(request);
    QCOMPARE(request->method, QStringLiteral("nuboIpcCall"));
    QCOMPARE(request->replySlot, QStringLiteral("onGetMethodList"));
    const auto arg = peer->decode<orvix::nubo::NuboIpcArg>(*request);
    QCOMPARE(arg.method, std::string("getMethodList"));
    QVERIFY(arg.nameSpace.empty());
    QVERIFY(arg.argMap.empty());

    peer->reply(*request, ok, methodListResult(values, code));
    QTRY_COMPARE(spy.count(), 1);
    // One more round of events gives a second, unwanted signal the chance to arrive before the
    // count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toBool(), support);
}

// Plays a sequence of replies against the same client. The first step expects no version, which
// holds only while no earlier test in this process has had a version reply.
void TestIpcClient::versionReplies()
{
    QSignalSpy spy(client, &KNuboIpcClient::sigGetNuboVersionFinished);
    struct Step
    {
        bool ok;
        int code;
        QString version;
        QString reported;
    };
    // The reported version only changes on an answered, successful reply that carries one.
    const Step steps[] = {
        { false, 0, QStringLiteral("9.0"), QString() },
        { true, 0, QStringLiteral("12.1.0"), QStringLiteral("12.1.0") },
        { false, 0, QStringLiteral("13.0"), QStringLiteral("12.1.0") },
        { true, 2, QStringLiteral("14.0"), QStringLiteral("12.1.0") },
        { true, 0, QString(), QStringLiteral("12.1.0") },
        { true, 0, QStringLiteral("15.0"), QStringLiteral("15.0") },
    };
    for (const Step &step : steps) {
        peer->clear();
        spy.clear();
        const QString callId = client->getNuboVersion();
        QVERIFY(!callId.isEmpty());
        const FakeNuboPeer::Request *request = onlyRequest();
        QVERIFY(request);
        QCOMPARE(request->callId, callId);
        QCOMPARE(request->ipcMethod(), QStringLiteral("getNuboVersion"));
        QCOMPARE(request->replySlot, QStringLiteral("onGetNuboVersionFinished"));
        QVERIFY(peer->decode<orvix::nubo::NuboIpcArg>(*request).argMap.empty());
        peer->reply(*request, step.ok, versionResult(step.version, step.code));
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(0).toString(), callId);
        // The signal carries the remembered version, not the one in the reply: the third step
        // sends 13.0 as not answered, and 12.1.0 is still reported.
        QCOMPARE(spy.first().at(1).toString(), step.reported);
        QCOMPARE(client->nuboVersion(), step.reported);
    }
}

void TestIpcClient::cloudFileInfo_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<QString>("groupId");
    // A request that was not answered carries the library's empty record; it is passed on too.
    QTest::newRow("answered") << true << "reply-file"
                              << "reply-\u4e00";
    QTest::newRow("not answered") << false << QString() << QString();
}

void TestIpcClient::cloudFileInfo()
{
    QFETCH(bool, ok);
    QFETCH(QString, fileId);
    QFETCH(QString, groupId);

    QSignalSpy spy(client, &KNuboIpcClient::sigGetCloudFileInfo);
    const QString callId
        = client->getCloudFileInfo(QStringLiteral("f-\u00e9"), QStringLiteral("g-\u4e00"));
    QVERIFY(!callId.isEmpty());
    const FakeNuboPeer::Request *request = onlyRequest();
    QVERIFY(request);
    QCOMPARE(request->method, QStringLiteral("getCloudFileInfo"));
    QCOMPARE(request->structName, QStringLiteral("GetCloudFileInfoArg"));
    QCOMPARE(request->replySlot, QStringLiteral("onGetCloudFileInfo"));
    const auto arg = peer->decode<orvix::nubo::GetCloudFileInfoArg>(*request);
    QCOMPARE(QString::fromStdString(arg.fileId), QStringLiteral("f-\u00e9"));
    QCOMPARE(QString::fromStdString(arg.groudId), QStringLiteral("g-\u4e00"));
    QVERIFY(!arg.cacheOnly);
    QVERIFY(!arg.subFileInfo);
    QVERIFY(arg.extraParam.empty());

    GetCloudFileInfoResult result;
    result.fileId = "reply-file";
    // These bytes are U+4E00 in UTF-8, the character the answered row expects. The same record is
    // sent for both rows, so with ok false its contents must not reach the signal.
    result.groupId = "reply-\xe4\xb8\x80";
    peer->reply(*request, ok, result);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toString(), callId);
    QCOMPARE(spy.first().at(1).toString(), fileId);
    QCOMPARE(spy.first().at(2).toString(), groupId);
}

void TestIpcClient::login_data()
{
    QTest::addColumn<LoginRow>("row");

    // An empty loginSrc is expected to become orvix: for application tabo the field reads
    // tabo_____orvix.
    const QString tail = QStringLiteral("|loginSrc:tabo_____orvix|appName:tabo");
    QTest::newRow("running, all empty") << LoginRow { QString(), QString(), QString(), "tabo", true,
        QStringList { loginCommand + tail } };
    QTest::newRow("running, set-up call") << LoginRow { "bizSrc:x", "2", "orvix", "tabo", true,
        QStringList { loginCommand + "|bizSrc:x" + tail, "adType=2" } };
    QTest::newRow("running, own source") << LoginRow { "bizSrc:menu", QString(), "pdf", "dekk",
        true, QStringList { loginCommand + "|bizSrc:menu|loginSrc:dekk_____pdf|appName:dekk" } };
    // The running case hands over a list cut at each blank: the double blank leaves an empty entry
    // between b and c, and the tail stays attached to the last piece.
    QTest::newRow("running, extra with blanks") << LoginRow { "bizSrc:a b  c", "2", QString(),
        "tabo", true, QStringList { loginCommand + "|bizSrc:a", "b", "", "c" + tail, "adType=2" } };
    QTest::newRow("not running, all empty") << LoginRow { QString(), QString(), QString(), "tabo",
        false, QStringList { loginCommand + tail } };
    // The start case keeps the text whole, double blank included, and adType follows after a blank
    // in the same line.
    QTest::newRow("not running, extra with blanks") << LoginRow { "bizSrc:a b  c", "2", QString(),
        "tabo", false, QStringList { loginCommand + "|bizSrc:a b  c" + tail + " adType=2" } };
}

void TestIpcClient::login()
{
    QFETCH(LoginRow, row);

    const QString previousName = QCoreApplication::applicationName();
    // The name becomes part of the command, so it is set before login and put back straight after,
    // ahead of the request checks that may return early.
    QCoreApplication::setApplicationName(row.appName);
    // Holding this mutex is what makes the client take the cloud process as running, so the owner
    // object has to live until the login call is done.
    win::NamedMutexOwner cloudProcess;
    if (row.running)
        QVERIFY(cloudProcess.acquire(QStringLiteral("__#_NUBO_MUTEX_KEY_#__")));
    StartRecorder starts;

    client->login(row.extra, row.adType, row.loginSrc);
    QCoreApplication::setApplicationName(previousName);

    if (row.running) {
        const FakeNuboPeer::Request *request = onlyRequest();
        QVERIFY(request);
        QCOMPARE(request->method, QStringLiteral("cmdNotify"));
        QVERIFY(request->replySlot.isEmpty());
        QCOMPARE(request->args, row.sent);
        QVERIFY(starts.commandLines(1, 500).isEmpty());
    } else {
        QCOMPARE(starts.commandLines(1), row.sent);
        QCoreApplication::processEvents();
        QVERIFY(peer->requests().isEmpty());
    }
}

// With the switch on and a host proxy set, login goes to the proxy alone, with 0 and empty strings
// in place of the client's own arguments. The mutex is held to show that even a running cloud
// process is not notified.
void TestIpcClient::loginThroughHostProxy()
{
    RecordingProxy hostProxy;
    KCoreApplication::instance()->setAccountSDK(&hostProxy);
    hux::kcmc::setForTest(QStringLiteral("NewShareCloudSvrLogin"), QStringLiteral("support"), true);
    win::NamedMutexOwner cloudProcess;
    QVERIFY(cloudProcess.acquire(QStringLiteral("__#_NUBO_MUTEX_KEY_#__")));
    StartRecorder starts;

    client->login(QStringLiteral("bizSrc:x"), QStringLiteral("2"), QStringLiteral("pdf"));
    // Taken out before the checks, which return on failure: hostProxy is a local object and must
    // not stay registered after the function ends.
    KCoreApplication::instance()->setAccountSDK(nullptr);

    QCOMPARE(hostProxy.logins, QStringList { "0||" });
    QCoreApplication::processEvents();
    QVERIFY(peer->requests().isEmpty());
    QVERIFY(starts.commandLines(1, 500).isEmpty());
}

// The single value comes first, then the parts of the comma-separated one; userType is the first
// entry of that list, or 0 if there is no entry.
void TestIpcClient::userTypes_data()
{
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("multi");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("type");

    QTest::newRow("none") << QString() << QString() << QStringList() << "0";
    QTest::newRow("single only") << "12" << QString() << QStringList { "12" } << "12";
    QTest::newRow("multi only") << QString() << "20,40" << QStringList { "20", "40" } << "20";
    QTest::newRow("both, empty part kept")
        << "12"
        << "20,,40" << QStringList { "12", "20", "", "40" } << "12";
    // The list has two entries, the first of them empty, so the type is empty too; 0 stands in
    // only for a list without entries.
    QTest::newRow("multi starting empty") << QString() << ",40" << QStringList { "", "40" } << "";
}

void TestIpcClient::userTypes()
{
    QFETCH(QString, single);
    QFETCH(QString, multi);
    QFETCH(QStringList, types);
    QFETCH(QString, type);

    {
        // The block ends the settings object before the client reads the values. clear removes
        // what an earlier row wrote, and a null column leaves its key unset.
        hux::KOrvixCloudSettings settings;
        settings.clear();
        if (!single.isNull())
            settings.setValue(QStringLiteral("usertype"), single);
        if (!multi.isNull())
            settings.setValue(QStringLiteral("multi_usertype"), multi);
    }
    QCOMPARE(client->userTypes(), types);
    QCOMPARE(client->userType(), type);
}

void TestIpcClient::cloudRoot_data()
{
    QTest::addColumn<CloudRootRow>("row");

    const QString doc = QStringLiteral("C:\\Users\\ann\\Cloud\\Docs\\a.docx");
    QTest::newRow("first root") << CloudRootRow { "C:\\Users\\ann\\Cloud", QString(), QStringList(),
        QStringList(), doc, true };
    QTest::newRow("slashes and other case") << CloudRootRow { "c:/users/ANN/cloud/", QString(),
        QStringList(), QStringList(), doc, true };
    // A root has to end at a folder boundary: Clo is only part of Cloud.
    QTest::newRow("root is a leading part of a folder name")
        << CloudRootRow { "C:\\Users\\ann\\Clo", QString(), QStringList(), QStringList(), doc,
               false };
    // The root may match anywhere in the path, not just at its start, as long as whole folder
    // names agree at its end.
    QTest::newRow("root found inside the path")
        << CloudRootRow { "ann\\Cloud", QString(), QStringList(), QStringList(), doc, true };
    QTest::newRow("second root") << CloudRootRow { QString(), "C:\\Users\\ann\\Cloud\\Docs",
        QStringList(), QStringList(), doc, true };
    // An empty root must be passed over, not treated as found in every path. The third list entry
    // then matches after D:\Other has failed.
    QTest::newRow("empty roots skipped, list entry matches") << CloudRootRow { QString(), QString(),
        QStringList { "", "D:\\Other", "C:\\Users\\ann\\Cloud" }, QStringList(), doc, true };
    QTest::newRow("second list") << CloudRootRow { "D:\\x", "E:\\y", QStringList { "F:\\z" },
        QStringList { "C:\\Users" }, doc, true };
    QTest::newRow("no root matches") << CloudRootRow { "D:\\x", "E:\\y", QStringList { "F:\\z" },
        QStringList { "G:\\w" }, doc, false };
    QTest::newRow("no roots at all")
        << CloudRootRow { QString(), QString(), QStringList(), QStringList(), doc, false };
    // The path has to go on past the root: with nothing after Cloud there is no separator to
    // match, so the folder itself does not count.
    QTest::newRow("path is the root folder itself") << CloudRootRow { "C:\\Users\\ann\\Cloud",
        QString(), QStringList(), QStringList(), "C:\\Users\\ann\\Cloud", false };
}

void TestIpcClient::cloudRoot()
{
    QFETCH(CloudRootRow, row);

    KNuboIpcLoginCache cache;
    cache.isLogined = true;
    cache.userId = QStringLiteral("u1");
    cache.cloudRootFolder = row.root;
    cache.secondCloudRootFolder = row.secondRoot;
    cache.cloudRootFolders = row.rootList;
    cache.secondCloudRootFolders = row.secondRootList;
    QVERIFY(saveLoginCache(cache));
    QCOMPARE(client->isPathUnderCloudRoot(row.path), row.under);
}

void TestIpcClient::hostProxyLoginSignal()
{
    QSignalSpy spy(client->cloudSvr(), &KCloudSvrProxy::loginStatusChanged);
    // The repeated call must not connect a second time, or one event would give two signals.
    client->initCloudSvrEvents();
    client->initCloudSvrEvents();
    peer->emitEvent("LoginStatusChange");
    QTRY_COMPARE(spy.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
}

// Built by hand because the tests set the account proxy through KCoreApplication. The application
// comes before the test object, whose construction already fetches the client instance.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestIpcClient test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ipcclient.moc"
