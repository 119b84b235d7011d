/*
 * Checks which mutex name makes login notify a running cloud process when the client itself is
 * packaged: each row holds one mutex or none, and login must then give either a cmdNotify request
 * or a single start command line, but not both.
 */
#include "ipc/knuboipcclient.h"
#include "support/fakenubopeer.h"
#include "tests/ipc/startrecorder.h"

#include "win/appmodel.h"
#include "win/namedmutex.h"

#include <QSettings>
#include <QtTest>

// Runs as a packaged process: the cloud process is then known by the packaged mutex name.
class TestIpcPackaged : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void login_data();
    void login();
};

void TestIpcPackaged::initTestCase()
{
    // Has to be written before the first login, so that the client finds itself packaged.
    QSettings package(win::packageInfoFile(), QSettings::IniFormat);
    package.setValue(QStringLiteral("package/familyName"), QStringLiteral("Corvane.Office_8x"));
}

void TestIpcPackaged::login_data()
{
    QTest::addColumn<QString>("heldMutex");
    QTest::addColumn<bool>("notified");

    QTest::newRow("packaged cloud process runs") << "__#_NUBO_MUTEX_KEY_UWP_#__" << true;
    // The desktop name does not count for a packaged client: a start is expected although that
    // mutex is held.
    QTest::newRow("only the desktop one runs") << "__#_NUBO_MUTEX_KEY_#__" << false;
    QTest::newRow("none runs") << QString() << false;
}

void TestIpcPackaged::login()
{
    QFETCH(QString, heldMutex);
    QFETCH(bool, notified);

    FakeNuboPeer peer;
    StartRecorder starts;
    win::NamedMutexOwner cloudProcess;
    if (!heldMutex.isEmpty())
        QVERIFY(cloudProcess.acquire(heldMutex));

    KNuboIpcClient::instance()->login(QString(), QString(), QString());
    if (notified) {
        QVERIFY(peer.waitForRequests(1));
        QCOMPARE(peer.requests().first().method, QStringLiteral("cmdNotify"));
        QVERIFY(starts.commandLines(1, 500).isEmpty());
    } else {
        QCOMPARE(starts.commandLines(1).size(), 1);
        QVERIFY(peer.requests().isEmpty());
    }
}

QTEST_MAIN(TestIpcPackaged)
#include "tst_ipcpackaged.moc"
