#include "setupfixture.h"

#include "support/nubosimprocess.h"
#include "ui/kit/ktoast.h"
#include "webshare/knewfilesharedlg.h"
#include "win/hosthome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>

// The set-up object against the stand-in cloud process as a real process: a login record that
// cannot be read while the cloud says the user is logged in, and a cloud process killed between
// two shares.
class TestCloudGate : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void unreadableLoginRecordAsksOnce();
    void killedCloudProcessComesBack();
};

namespace {

const QString sharedPath = QStringLiteral("/home/user/Documents/minutes.docx");
// The span over which the login commands are counted, and how many are still sound.
const int loginWindowMs = 15000;
const int loginCommandLimit = 10;
const int dialogWaitMs = 10000;

void share()
{
    showFileSharingDlg(nullptr, QStringLiteral("200003"), QStringLiteral("minutes.docx"),
        sharedPath, QStringLiteral("notepad"), 0, 0, false, 0, QString());
}

bool toastShows(const QString &text)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *toast = qobject_cast<KToast *>(widget);
        if (toast && toast->isVisible() && toast->text() == text)
            return true;
    }
    return false;
}

// The one web share dialog on screen when it opened for a document with a link; else null.
KNewFileShareDlg *sharedDialog()
{
    const QList<KNewFileShareDlg *> shown = SetUpFixture::visibleDialogs<KNewFileShareDlg>();
    return shown.size() == 1 && shown.first()->isSharedFile() ? shown.first() : nullptr;
}

void stopStartedCloudProcess()
{
    QFile pidFile(win::hostHomeFile(QStringLiteral("nubo-sim.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
    if (pid > 0)
        ::kill(pid, SIGTERM);
}

} // namespace

void TestCloudGate::cleanup()
{
    SetUpFixture::closeAll();
    stopStartedCloudProcess();
}

void TestCloudGate::unreadableLoginRecordAsksOnce()
{
    NuboSimProcess sim;
    const QString error
        = sim.start({ QStringLiteral("--command"), QStringLiteral("logintype:select") },
            NuboSimProcess::Log::Kept);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    KNuboIpcLoginCache login;
    QTRY_VERIFY(loadLoginCache(login) && login.isLogined);
    QFile record(win::hostHomeFile(QStringLiteral("login/logincache.ini")));
    QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray noise(4096, Qt::Uninitialized);
    for (char &byte : noise)
        byte = char(QRandomGenerator::global()->bounded(256));
    record.write(noise);
    record.close();
    sim.takeLog();

    QElapsedTimer clock;
    clock.start();
    share();
    // The cloud process answers every login command with a login change that changes nothing:
    // the request ends with the network notice instead of asking again.
    QTRY_VERIFY_WITH_TIMEOUT(
        toastShows(QStringLiteral("The network is abnormal. Please try again later.")),
        loginWindowMs);
    // Counted over the whole span, since a loop would go on after the notice.
    QTest::qWait(qMax(0, loginWindowMs - int(clock.elapsed())));
    const QString log = sim.takeLog();
    const int commands = log.count(QStringLiteral("command: zeqnubo://type=openWebsite"));
    QVERIFY2(commands >= 1 && commands < loginCommandLimit, qPrintable(log.left(4000)));
    QVERIFY(SetUpFixture::visibleDialogs<QDialog>().isEmpty());
    sim.stop();
}

void TestCloudGate::killedCloudProcessComesBack()
{
    NuboSimProcess sim;
    const QString error
        = sim.start({ QStringLiteral("--command"), QStringLiteral("logintype:select") });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Once it has ended its id is 0, and a signal to 0 would reach the whole test group.
    const pid_t simPid = pid_t(sim.processId());
    QVERIFY(simPid > 0);
    KNuboIpcLoginCache login;
    QTRY_VERIFY(loadLoginCache(login) && login.isLogined);

    share();
    QTRY_VERIFY_WITH_TIMEOUT(sharedDialog(), dialogWaitMs);
    SetUpFixture::closeAll();

    // Killed at once, it leaves its pid file and socket behind; the next share starts it again.
    QCOMPARE(::kill(simPid, SIGKILL), 0);
    QTRY_VERIFY(sim.state() == QProcess::NotRunning);
    share();
    QTRY_VERIFY_WITH_TIMEOUT(sharedDialog(), dialogWaitMs);
    QCOMPARE(sharedDialog()->fileInfo().fileId, QStringLiteral("200003"));
}

QTEST_MAIN(TestCloudGate)
#include "tst_cloudgate.moc"
