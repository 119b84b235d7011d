/*
 * Runs the share in a separate host process and judges it from what that leaves behind: the host's
 * exit code and output, the login cache before and after, and the cloud process's log in the host
 * home. The one test needs a home where nobody is logged in yet. Cleanup ends the cloud process
 * through its pid file, as the test itself holds no handle on it.
 */
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>

// A logged-out user shares a document from the stand-in host: the add-on starts the stand-in
// cloud process for its login page, the user logs in there, and the share dialog opens for the
// document once the cloud process has resolved its cloud id.
class TestShareDocument : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void loggedOutShareLogsInAndOpensTheDialog();
};

void TestShareDocument::cleanupTestCase()
{
    QFile pidFile(win::hostHomeFile(QStringLiteral("nubo-sim.pid")));
    if (pidFile.open(QIODevice::ReadOnly)) {
        // An empty or garbled file converts to 0, and kill with 0 would signal the test's own
        // process group.
        const qint64 pid = pidFile.readAll().trimmed().toLongLong();
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
}

void TestShareDocument::loggedOutShareLogsInAndOpensTheDialog()
{
    KNuboIpcLoginCache before;
    // A cache that cannot be loaded also counts as logged out.
    QVERIFY(!loadLoginCache(before) || !before.isLogined);

    QProcess host;
    host.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host")),
        { QStringLiteral("--export"), QStringLiteral("showFileSharingDlg"),
            QStringLiteral("--file"), QStringLiteral("/home/user/Documents/report.docx"),
            QStringLiteral("--app"), QStringLiteral("notepad"), QStringLiteral("--quit-after"),
            QStringLiteral("6000") });
    QVERIFY2(host.waitForFinished(60000), qPrintable(host.errorString()));
    const QString output = QString::fromUtf8(host.readAllStandardOutput());
    QCOMPARE(host.exitCode(), 0);
    QVERIFY2(output.contains(QStringLiteral("showFileSharingDlg -> 0")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("shown KNewFileShareDlg")), qPrintable(output));

    KNuboIpcLoginCache after;
    QVERIFY(loadLoginCache(after));
    QVERIFY(after.isLogined);

    QFile simLog(win::hostHomeFile(QStringLiteral("logs/nubo-sim.log")));
    QVERIFY(simLog.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(simLog.readAll());
    const int login = log.indexOf(QStringLiteral("logintype:select"));
    const int fileId
        = log.indexOf(QStringLiteral("getFileIdByFilePath GetFileIdByFilePathArg -> ok"));
    const int linkInfo = log.indexOf(QStringLiteral("getLinkInfo GetLinkInfoArg -> ok"));
    // A missing entry has index -1, so the chain also proves presence: with login at 120 and
    // fileId at -1, fileId > login fails.
    QVERIFY2(login >= 0 && fileId > login && linkInfo > fileId, qPrintable(log));
}

QTEST_GUILESS_MAIN(TestShareDocument)
#include "tst_sharedocument.moc"
