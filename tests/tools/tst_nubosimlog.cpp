#include "support/nubosimprocess.h"

#include "nuboipc/nuboipcconnection.h"
#include "nuboipc/nuboipcendpoint.h"
#include "nuboipc/nuboipcframe.h"
#include "nuboipc/nuboipcthrift.h"

#include <QtTest>

#include "nubo_types.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listening process takes a connection at once; these only bound a hang on a busy machine.
const int connectWaitMs = 5000;
const int logWaitMs = 10000;

QByteArray genericRequest(const QString &callId, const char *method)
{
    orvix::nubo::NuboIpcArg arg;
    arg.method = method;
    return NuboIpcFrame::request(
        callId, QStringLiteral("nuboIpcCall"), QStringLiteral("NuboIpcArg"), nuboipc::toBytes(arg))
        .encode();
}

} // namespace

// The stand-in cloud process's log of the requests it answers, as the tests of whole roads read
// it: every request's line, in the order of what happened.
class TestNuboSimLog : public QObject
{
    Q_OBJECT

private slots:
    void requestsAnsweredTogetherKeepTheirOrder_data();
    void requestsAnsweredTogetherKeepTheirOrder();
};

void TestNuboSimLog::requestsAnsweredTogetherKeepTheirOrder_data()
{
    QTest::addColumn<bool>("clientLeaves");
    QTest::newRow("client stays") << false;
    QTest::newRow("client leaves with its requests") << true;
}

void TestNuboSimLog::requestsAnsweredTogetherKeepTheirOrder()
{
    QFETCH(bool, clientLeaves);
    NuboSimProcess sim;
    const QString error = sim.start({}, NuboSimProcess::Log::Kept);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The socket file of the row before may still be there until this process listens.
    int socket = -1;
    QTRY_VERIFY_WITH_TIMEOUT(
        (socket = NuboIpcConnection::connectToServer(nuboipc::serverName(), connectWaitMs)) >= 0,
        connectWaitMs);

    // In one send, so that they reach the process together; the login command between them
    // logs lines of its own while it is answered.
    const QByteArray requests = genericRequest(QStringLiteral("log-a"), "getNuboVersion")
        + NuboIpcFrame::listRequest(QStringLiteral("log-b"), QStringLiteral("cmdNotify"),
            { QStringLiteral("/logintype:select") })
              .encode()
        + genericRequest(QStringLiteral("log-c"), "getMethodList");
    QCOMPARE(::send(socket, requests.constData(), size_t(requests.size()), MSG_NOSIGNAL),
        ssize_t(requests.size()));
    if (clientLeaves)
        ::close(socket);

    const QStringList expected { QStringLiteral("log-a nuboIpcCall getNuboVersion -> ok"),
        QStringLiteral("command: /logintype:select"), QStringLiteral("logged in"),
        QStringLiteral("log-b cmdNotify [/logintype:select] -> ok"),
        QStringLiteral("log-c nuboIpcCall getMethodList -> ok") };
    QString log;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (log += sim.takeLog()).contains(expected.last()), qPrintable(log), logWaitMs);
    int at = -1;
    for (const QString &line : expected) {
        const int found = log.indexOf(line);
        QVERIFY2(found > at, qPrintable(line + QStringLiteral(" out of order in:\n") + log));
        at = found;
    }
    if (!clientLeaves)
        ::close(socket);
}

QTEST_GUILESS_MAIN(TestNuboSimLog)
#include "tst_nubosimlog.moc"
