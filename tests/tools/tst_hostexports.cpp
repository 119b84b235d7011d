#include "hux/kcmc.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

// Drives the stand-in host's export commands against the stand-in cloud process, both as
// processes: each export opens its dialog.
class TestHostExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exportOpensItsDialog_data();
    void exportOpensItsDialog();

private:
    QProcess sim;
};

void TestHostExports::initTestCase()
{
    // The identity dialog opens only where the cloud asks for verification.
    hux::kcmc::setForTest(
        QStringLiteral("UserSecureIdentityVerify"), QStringLiteral("support"), true);
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("nubo-sim")),
        QStringList());
    QVERIFY(sim.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(win::hostHomeFile(QStringLiteral("nubo-sim.pid"))), 10000);
}

void TestHostExports::cleanupTestCase()
{
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(5000);
    }
}

void TestHostExports::exportOpensItsDialog_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("dialog");

    // The first row logs the sample user in through the cloud process.
    QTest::newRow("create share folder") << QStringList { "--export", "showCreateSharingFolderDlg",
        "--source", "test" } << "KCreateShareFolderDlg";
    QTest::newRow("folder share 2020") << QStringList { "--export", "showFolderSharingDlg20Plus",
        "--file-id", "d300", "--group-id", "g201", "--name", "Plans", "--type", "manage_member" }
                                       << "KFolderShareDlg20";
    QTest::newRow("has been sent") << QStringList { "--export", "showHasBeenSentToShareFolderDlg",
        "--file-id", "f101", "--name", "budget.xlsx", "--title", "Sent" }
                                   << "KSentToShareFolderDlg";
    QTest::newRow("create and invite")
        << QStringList { "--export", "showShareFolderCreateAndInviteDlg", "--parent-id", "300" }
        << "KShareFolderCreateAndInviteDlg";
    QTest::newRow("template subtype") << QStringList { "--export", "showShareFolderTmplSubtypeDlg",
        "--parent-id", "300" } << "KShareFolderTemplateSubTypeDlg";
    QTest::newRow("identity") << QStringList { "--export", "showUserIdentityVerifyDialog" }
                              << "KUserSecureIdentityDlg";
}

void TestHostExports::exportOpensItsDialog()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, dialog);

    QProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host")),
        arguments << QStringLiteral("--app") << QStringLiteral("notepad")
                  << QStringLiteral("--quit-after") << QStringLiteral("4000"));
    QVERIFY2(host.waitForFinished(30000), qPrintable(host.errorString()));
    const QString output = QString::fromUtf8(host.readAllStandardOutput());
    QCOMPARE(host.exitCode(), 0);
    QVERIFY2(output.contains(QStringLiteral("%1 -> 0").arg(arguments.at(1))), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("shown ") + dialog), qPrintable(output));

    KNuboIpcLoginCache record;
    QVERIFY(loadLoginCache(record));
    QVERIFY(record.isLogined);
    QCOMPARE(record.userId, QStringLiteral("1001"));
}

QTEST_GUILESS_MAIN(TestHostExports)
#include "tst_hostexports.moc"
