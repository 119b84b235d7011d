/*
 * Configures the library absent in one of two ways, by environment variable or by the host's ini
 * file, then checks that initialising fails, that there is no event object, and that both kinds of
 * call return an empty value and reach no slot. The one test body runs once per row, and each row
 * clears the other's setting, so that a single source is at work.
 */
#include "nuboipc/nuboipc.h"
#include "nuboipc/nuboipcrecords.h"

#include "win/hosthome.h"

#include <QSettings>
#include <QtTest>

#include "nubo_types.h"

class AbsentReceiver : public QObject
{
    Q_OBJECT

public:
    int calls = 0;

public slots:
    // Both reply shapes raise one counter, so a single comparison with 0 covers both calls.
    void onReply(bool, const QString &, const NuboIpcResult &) { ++calls; }
    void onRpc(bool, const QString &, const KRpcResponse &) { ++calls; }
};

// The "no IPC library" roads: configured absent, the library sends nothing and answers nothing.
class TestNuboIpcAbsent : public QObject
{
    Q_OBJECT

private slots:
    void absentLibrarySendsNothing_data();
    void absentLibrarySendsNothing();
};

void TestNuboIpcAbsent::absentLibrarySendsNothing_data()
{
    QTest::addColumn<bool>("byEnvironment");
    QTest::newRow("environment") << true;
    QTest::newRow("host setting") << false;
}

void TestNuboIpcAbsent::absentLibrarySendsNothing()
{
    QFETCH(bool, byEnvironment);
    QSettings settings(win::hostHomeFile("hostconfig.ini"), QSettings::IniFormat);
    if (byEnvironment) {
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
        settings.remove("nuboipc/absent");
    } else {
        qunsetenv("MARLO_NUBOIPC_ABSENT");
        settings.setValue("nuboipc/absent", true);
    }
    // Writes the change to the file before the library is asked; QSettings may otherwise hold it
    // back.
    settings.sync();

    QVERIFY(!NuboIpcInit(false));
    QVERIFY(!NuboIpcEventObject());
    AbsentReceiver receiver;
    orvix::nubo::NuboIpcArg arg;
    arg.method = "getMethodList";
    QVERIFY(
        NuboIpcAsynCallEx("nuboIpcCall", QGenericArgument("NuboIpcArg", &arg), &receiver, "onReply")
            .isEmpty());
    QVERIFY(NuboIpcAsynCall("getLightLink", { "f" }, &receiver, "onRpc").isEmpty());
    QTest::qWait(50); // Proves that no failed reply comes either.
    QCOMPARE(receiver.calls, 0);
}

QTEST_GUILESS_MAIN(TestNuboIpcAbsent)
#include "tst_nuboipcabsent.moc"
