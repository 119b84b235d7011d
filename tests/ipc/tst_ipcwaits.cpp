#include "hux/kcmc.h"
#include "ipc/kfiledownloadprocessmonitor.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kuseravatarmgr.h"
#include "ipc/kusersecureidentityservice.h"
#include "nuboipc/nuboipcpeer.h"
#include "nuboipc/nuboipcrecords.h"
#include "support/fakenubopeer.h"
#include "support/ipclibrary.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

#include "nubo_types.h"

// The requests of the IPC classes when no reply comes: each one that could not be sent or timed
// out tells its caller once, as its failed reply does, and a reply that comes after the time-out
// tells nothing more.
class TestIpcWaits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void requestWithoutReply_data();
    void requestWithoutReply();
};

namespace {

// Short, so that a row that waits for the time-out ends soon.
const int callTimeoutMs = 300;

enum class Failure { NotSent, TimedOut };

// One road: starts its request, and names the signal that tells its caller how it ended.
struct Road
{
    QString method;
    std::function<void()> start;
    QObject *sender = nullptr;
    QByteArray signal;
    // What the caller is told when no reply came.
    std::function<void(const QList<QVariant> &)> check;
};

} // namespace

Q_DECLARE_METATYPE(Failure)

void TestIpcWaits::initTestCase()
{
    QSettings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("nuboipc/callTimeoutMs"), callTimeoutMs);
    hux::kcmc::setForTest(
        QStringLiteral("UserSecureIdentityVerify"), QStringLiteral("support"), true);
    KNuboIpcLoginCache cache;
    cache.isLogined = true;
    cache.userId = QStringLiteral("u-waits");
    saveLoginCache(cache);
    // Initialised once for the process: before any row turns the library away.
    QVERIFY(KNuboIpcClient::instance()->initIpc());
}

void TestIpcWaits::init()
{
    // After a row's time-out the cloud process counts as not answering for one time-out.
    QTest::qWait(callTimeoutMs + 50);
}

void TestIpcWaits::cleanup()
{
    setIpcLibraryAbsent(false);
}

void TestIpcWaits::requestWithoutReply_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<Failure>("failure");
    for (const char *road : { "method list", "version", "cloud file", "identity state", "avatar",
             "transfer subscription" }) {
        QTest::addRow("%s not sent", road) << QString::fromLatin1(road) << Failure::NotSent;
        QTest::addRow("%s timed out", road) << QString::fromLatin1(road) << Failure::TimedOut;
    }
}

void TestIpcWaits::requestWithoutReply()
{
    QFETCH(QString, road);
    QFETCH(Failure, failure);

    FakeNuboPeer peer;
    KNuboIpcClient *client = KNuboIpcClient::instance();
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    KFileDownloadProcessMonitor monitor;
    QString startedId;
    Road r;
    if (road == QLatin1String("method list")) {
        // No list counts as no support: the request goes on to the native dialog.
        r = { "getMethodList", [&] { startedId = client->getMethodList(); }, client,
            SIGNAL(sigSupportNewShare(bool)),
            [](const QList<QVariant> &told) { QCOMPARE(told.at(0).toBool(), false); } };
    } else if (road == QLatin1String("version")) {
        r = { "getNuboVersion", [&] { startedId = client->getNuboVersion(); }, client,
            SIGNAL(sigGetNuboVersionFinished(QString, QString)),
            [&](const QList<QVariant> &told) {
                QCOMPARE(told.at(0).toString(), startedId);
                QCOMPARE(told.at(1).toString(), client->nuboVersion());
            } };
    } else if (road == QLatin1String("cloud file")) {
        r = { "getCloudFileInfo", [&] { startedId = client->getCloudFileInfo("cf", "cg"); }, client,
            SIGNAL(sigGetCloudFileInfo(QString, QString, QString)),
            [&](const QList<QVariant> &told) {
                QCOMPARE(told.at(0).toString(), startedId);
                QVERIFY(told.at(1).toString().isEmpty() && told.at(2).toString().isEmpty());
            } };
    } else if (road == QLatin1String("identity state")) {
        // The set-up object shows its network notice for the error.
        r = { "getUserIdentityInfo", [&] { identity->requestIdentityState(); }, identity,
            SIGNAL(sigIdentityStateError()), [](const QList<QVariant> &) {} };
    } else if (road == QLatin1String("avatar")) {
        // As a failed reply: nothing announced, the user waits for a picture pushed later.
        r = { "getUserThumbnail",
            [&] { client->avatarMgr()->requestAvatar("av-user", "https://pic/av.png"); },
            client->avatarMgr(), SIGNAL(sigUserAvatarArrive(QString, QPixmap)),
            [](const QList<QVariant> &) {} };
    } else {
        r = { "subscribeTransNotify", [&] { monitor.subscribe(); }, &monitor,
            SIGNAL(sigSubscribeTransNotifyResult(bool)),
            [](const QList<QVariant> &told) { QCOMPARE(told.at(0).toBool(), false); } };
    }
    const bool toldByFailure = road != QLatin1String("avatar");

    QSignalSpy told(r.sender, r.signal.constData());
    setIpcLibraryAbsent(failure == Failure::NotSent);
    r.start();
    setIpcLibraryAbsent(false);
    // Never before the start returned, so that a caller that connects after asking is told.
    QCOMPARE(told.size(), 0);
    QCOMPARE(peer.requestsOf(r.method).size(), failure == Failure::NotSent ? 0 : 1);

    if (toldByFailure) {
        QVERIFY(told.wait(callTimeoutMs * 4));
        r.check(told.first());
    } else {
        QTest::qWait(callTimeoutMs * 2); // Proves that nobody is told.
    }
    QTest::qWait(50); // Proves that nobody is told twice.
    QCOMPARE(told.size(), toldByFailure ? 1 : 0);

    if (failure == Failure::TimedOut) {
        // The late reply is dropped.
        const FakeNuboPeer::Request late = peer.requestsOf(r.method).first();
        if (late.structName.isEmpty() && late.method != QLatin1String("nuboIpcCall"))
            peer.replyRpc(late, true, { { "userid", "u-waits" }, { "verify_result", "1" } });
        else if (late.method == QLatin1String("getUserThumbnail"))
            peer.reply(late, true, GetUserThumbnailResult());
        else if (late.method == QLatin1String("getCloudFileInfo"))
            peer.reply(late, true, GetCloudFileInfoResult());
        else
            peer.reply(late, true, NuboIpcResult());
        QVERIFY(peer.waitForDelivery());
        QCOMPARE(told.size(), toldByFailure ? 1 : 0);
    }
}

QTEST_MAIN(TestIpcWaits)
#include "tst_ipcwaits.moc"
