#include "support/hostprocess.h"
#include "support/nubosimprocess.h"
#include "support/qrpicture.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

// The native share dialog of an office app in the stand-in host, against the stand-in cloud
// process, on the roads where waits used to pile up: a logged-out user whose login change
// arrives while the dialog runs modally, a cloud process killed between two shares, and a
// frozen cloud process that fails the request within one time-out.
class TestCloudRoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loggedOutOfficeShareShowsTheLink();
    void killedCloudProcessThenShareShowsTheLink();
    void frozenCloudProcessFailsWithinOneTimeout();

private:
    // Shares the seeded document from an office app; the QR code is grabbed once the link had
    // time to come, well before the cloud's own time-out.
    HostProcess::Result shareFromOffice(const QString &qrFile);
};

namespace {

const QString documentPath = QStringLiteral("/home/user/Documents/minutes.docx");
const QString documentId = QStringLiteral("200003");
// The seed's link of that document.
const QString documentLink = QStringLiteral("https://pan.orvix.example/l/s710");
const int hostLimitMs = 60000;
// The grab comes this long after the dialog is shown; the host quits a while later.
const int grabDelayMs = 4000;
const int quitAfterMs = 9000;
const int frozenCallTimeoutMs = 2000;

pid_t startedCloudProcess()
{
    QFile pidFile(win::hostHomeFile(QStringLiteral("nubo-sim.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(pidFile.readAll().trimmed().toLongLong());
}

QString simLog()
{
    QFile log(win::hostHomeFile(QStringLiteral("logs/nubo-sim.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

} // namespace

void TestCloudRoads::initTestCase()
{
    // The native dialog instead of the web one.
    QSettings plugins(
        win::hostHomeFile(QStringLiteral("settings/plugins.ini")), QSettings::IniFormat);
    plugins.setValue(QStringLiteral("marlo/isNewShare"), false);
    plugins.sync();
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg is not installed (scripts/bootstrap installs it)");
}

void TestCloudRoads::cleanupTestCase()
{
    if (const pid_t pid = startedCloudProcess(); pid > 0) {
        ::kill(pid, SIGCONT);
        ::kill(pid, SIGTERM);
    }
}

HostProcess::Result TestCloudRoads::shareFromOffice(const QString &qrFile)
{
    return HostProcess::run(
        { QStringLiteral("--export"), QStringLiteral("showFileSharingDlg"), QStringLiteral("--app"),
            QStringLiteral("orvix"), QStringLiteral("--file"), documentPath,
            QStringLiteral("--file-id"), documentId, QStringLiteral("--grab"),
            QStringLiteral("qrCodeLabel=%1@%2").arg(qrFile).arg(grabDelayMs),
            QStringLiteral("--quit-after"), QString::number(quitAfterMs) },
        hostLimitMs);
}

void TestCloudRoads::loggedOutOfficeShareShowsTheLink()
{
    KNuboIpcLoginCache before;
    QVERIFY(!loadLoginCache(before) || !before.isLogined);
    const QString qr = win::hostHomeFile(QStringLiteral("qr-login.png"));
    const HostProcess::Result host = shareFromOffice(qr);
    QVERIFY2(host.finished, qPrintable(host.error));
    QVERIFY2(host.output.contains(QStringLiteral("shown KShare19Dlg")), qPrintable(host.output));
    QVERIFY2(host.output.contains(QStringLiteral("grab qrCodeLabel")), qPrintable(host.output));
    // The login came through the cloud process, and the dialog it opened got its link.
    QVERIFY(simLog().contains(QStringLiteral("user 1001 logged in")));
    QCOMPARE(qrpicture::decode(qr), documentLink);
}

void TestCloudRoads::killedCloudProcessThenShareShowsTheLink()
{
    const pid_t killed = startedCloudProcess();
    QVERIFY(killed > 0);
    QCOMPARE(::kill(killed, SIGKILL), 0);
    QTRY_VERIFY(::kill(killed, 0) != 0);
    QVERIFY(QFile::exists(win::hostHomeFile(QStringLiteral("nubo-ipc.sock"))));

    const QString qr = win::hostHomeFile(QStringLiteral("qr-again.png"));
    const HostProcess::Result host = shareFromOffice(qr);
    QVERIFY2(host.finished, qPrintable(host.error));
    QVERIFY2(host.output.contains(QStringLiteral("shown KShare19Dlg")), qPrintable(host.output));
    QCOMPARE(qrpicture::decode(qr), documentLink);
    QVERIFY(startedCloudProcess() != killed);
    QCOMPARE(simLog().count(QStringLiteral("nubo-sim: listening on")), 2);
}

void TestCloudRoads::frozenCloudProcessFailsWithinOneTimeout()
{
    QSettings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("nuboipc/callTimeoutMs"), frozenCallTimeoutMs);
    const pid_t cloud = startedCloudProcess();
    QVERIFY(cloud > 0);
    QCOMPARE(::kill(cloud, SIGSTOP), 0);
    // The web share road of another app: the version and the method list both go unanswered.
    // The host quits when no window came within 3 s of the export; a request that waited for
    // one time-out after another would show nothing by then.
    QSettings(win::hostHomeFile(QStringLiteral("settings/plugins.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("marlo/isNewShare"), true);
    const HostProcess::Result host = HostProcess::run(
        { QStringLiteral("--export"), QStringLiteral("showFileSharingDlg"), QStringLiteral("--app"),
            QStringLiteral("notepad"), QStringLiteral("--file"), documentPath,
            QStringLiteral("--file-id"), documentId, QStringLiteral("--quit-after"),
            QString::number(quitAfterMs) },
        hostLimitMs);
    ::kill(cloud, SIGCONT);
    QVERIFY2(host.finished, qPrintable(host.error));
    // No method list is no support: the native dialog, which tells of the network itself.
    QVERIFY2(host.output.contains(QStringLiteral("shown KShare19Dlg")), qPrintable(host.output));
}

QTEST_MAIN(TestCloudRoads)
#include "tst_cloudroads.moc"
