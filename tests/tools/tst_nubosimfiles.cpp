#include "support/nubosimprocess.h"

#include "nuboipc/nuboipcendpoint.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QFile>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

namespace {

// The cloud process ends at once on a signal; this only bounds a hang.
const int endWaitMs = 10000;

int modeOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

QString pidFile()
{
    return win::hostHomeFile(QStringLiteral("nubo-sim.pid"));
}

} // namespace

// What the stand-in cloud process leaves in the host home: a login record for its owner alone,
// and no pid file or socket once it was told to stop.
class TestNuboSimFiles : public QObject
{
    Q_OBJECT

private slots:
    void loginRecordIsTheOwnersAlone();
    void stopSignalLeavesNothingBehind_data();
    void stopSignalLeavesNothingBehind();
};

void TestNuboSimFiles::loginRecordIsTheOwnersAlone()
{
    // A record left by an earlier run that anyone could read.
    QFile old(loginCacheFile());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QVERIFY(::chmod(QFile::encodeName(old.fileName()).constData(), 0644) == 0);

    NuboSimProcess sim;
    const QString error
        = sim.start({ QStringLiteral("--command"), QStringLiteral("/logintype:select") });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    KNuboIpcLoginCache record;
    QTRY_VERIFY_WITH_TIMEOUT(loadLoginCache(record) && record.isLogined, endWaitMs);
    QCOMPARE(modeOf(loginCacheFile()), 0600);

    // The host writes the record the same way; its mode stays.
    record.nickname = QStringLiteral("renamed");
    QVERIFY(saveLoginCache(record));
    QCOMPARE(modeOf(loginCacheFile()), 0600);
}

void TestNuboSimFiles::stopSignalLeavesNothingBehind_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestNuboSimFiles::stopSignalLeavesNothingBehind()
{
    QFETCH(int, signalNumber);
    QFile::remove(pidFile());
    NuboSimProcess sim;
    const QString error = sim.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto pidWritten = [&sim] {
        QFile file(pidFile());
        return file.open(QIODevice::ReadOnly)
            && file.readAll() == QByteArray::number(sim.processId());
    };
    QTRY_VERIFY_WITH_TIMEOUT(pidWritten(), endWaitMs);
    QVERIFY(QFile::exists(nuboipc::serverName()));

    QVERIFY(::kill(pid_t(sim.processId()), signalNumber) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(sim.state(), QProcess::NotRunning, endWaitMs);
    QVERIFY(!QFile::exists(pidFile()));
    QVERIFY(!QFile::exists(nuboipc::serverName()));
}

QTEST_GUILESS_MAIN(TestNuboSimFiles)
#include "tst_nubosimfiles.moc"
