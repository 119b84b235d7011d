/*
 * Runs marlo-host once per table row, each time with a different export, and reads the host's
 * output to learn which dialog appeared and which page it loaded. The pages and the cloud process
 * are set up once and shared by all rows, so the login made in the first row is still there for
 * the later ones. After each run the test process reads the login record itself and checks the
 * user.
 */
#include "support/hostprocess.h"
#include "support/nubosimprocess.h"
#include "support/sharefolderpageshome.h"

#include "core/pageurls.h"
#include "hux/kcmc.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDir>
#include <QtTest>

// Drives the stand-in host's export commands against the stand-in cloud process, both as
// processes: each export opens its dialog.
class TestHostExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportOpensItsDialog_data();
    void exportOpensItsDialog();

private:
    // A member rather than a local, so that the cloud process outlives initTestCase() and serves
    // every row.
    NuboSimProcess sim;
};

// When a check fails here, Qt Test runs none of the rows, so they can rely on the pages being
// written and the cloud process running.
void TestHostExports::initTestCase()
{
    // The identity dialog opens only where the cloud asks for verification.
    hux::kcmc::setForTest(
        QStringLiteral("UserSecureIdentityVerify"), QStringLiteral("support"), true);
    QVERIFY(ShareFolderPagesHome::write());
    const QString error = sim.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestHostExports::exportOpensItsDialog_data()
{
    // Each row must begin with "--export" and the export's name, because the test takes the name
    // from index 1.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("dialog");
    // The end of a page address the dialog loads; empty where it is not looked at.
    QTest::addColumn<QString>("page");

    // The first row logs the sample user in through the cloud process.
    QTest::newRow("create share folder")
        << QStringList { "--export", "showCreateSharingFolderDlg", "--source", "test" }
        << "KCreateShareFolderDlg"
        << "createsharefolder/index.html#/create?parentid=0";
    QTest::newRow("create share folder, template data")
        << QStringList { "--export", "showCreateSharingFolderTemplateDlg", "--parent-id", "300",
               "--template-data", R"({"moban_id":"m-team"})" }
        << "KCreateShareFolderDlg"
        << "createsharefolder/index.html#/create?parentid=300";
    QTest::newRow("template") << QStringList { "--export", "showCreateShareFolderTmplDlg",
        "--parent-id", "300" } << "KShareFolderTmplDlg"
                              << "sharefoldertemplate/homepage.html?parentid=300";
    QTest::newRow("template, template data") << QStringList { "--export",
        "showCreateShareFolderTmplDataDlg", "--parent-id", "300", "--template-data", "m-team" }
                                             << "KShareFolderTmplDlg"
                                             << "sharefoldertemplate/homepage.html?parentid=300";
    // Same parent and template data as the row above; --flag goes with the added "&showCreate=1"
    // in the address.
    QTest::newRow("template, template data, create view")
        << QStringList { "--export", "showCreateShareFolderTemplateDataDlg", "--parent-id", "300",
               "--template-data", "m-team", "--flag" }
        << "KShareFolderTmplDlg"
        << "sharefoldertemplate/homepage.html?parentid=300&showCreate=1";
    QTest::newRow("folder share")
        << QStringList { "--export", "showFolderSharingDlg", "--file-id", "d300", "--group-id",
               "g201", "--name", "Plans" }
        << "KFolderShareDlg20"
        << "createsharefolder/index.html#/share?id=d300&f=101&title=invite others synchronize"
           "&content=%7BavailableNumber%7D members can be invited to join%3Cbr%3EWill be sync to "
           "local when edited";
    QTest::newRow("folder share 2020") << QStringList { "--export", "showFolderSharingDlg20Plus",
        "--file-id", "d300", "--group-id", "g201", "--name", "Plans", "--type", "manage_member" }
                                       << "KFolderShareDlg20" << QString();
    QTest::newRow("has been sent") << QStringList { "--export", "showHasBeenSentToShareFolderDlg",
        "--file-id", "f101", "--name", "budget.xlsx", "--title", "Sent" }
                                   << "KSentToShareFolderDlg"
                                   << "sharefoldersentto/index.html?filename=budget.xlsx"
                                      "&linkgroupid=&fileid=f101&title=Sent";
    QTest::newRow("create and invite")
        << QStringList { "--export", "showShareFolderCreateAndInviteDlg", "--parent-id", "300" }
        << "KShareFolderCreateAndInviteDlg"
        << "sharefolderv2/invite.html";
    QTest::newRow("template subtype") << QStringList { "--export", "showShareFolderTmplSubtypeDlg",
        "--parent-id", "300", "--type", "1" }
                                      << "KShareFolderTemplateSubTypeDlg"
                                      << "sharefolderv2/moban.html?idx=1";
    // The empty page leaves only the exit code, the result line, the dialog's name and the login
    // record to check.
    QTest::newRow("identity") << QStringList { "--export", "showUserIdentityVerifyDialog" }
                              << "KUserSecureIdentityDlg" << QString();
}

void TestHostExports::exportOpensItsDialog()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, dialog);
    QFETCH(QString, page);

    // The host is told to quit after 4000 ms, well inside the 30000 ms limit, so reaching the
    // limit means it hung.
    const HostProcess::Result host = HostProcess::run(arguments
            + QStringList { QStringLiteral("--app"), QStringLiteral("notepad"),
                QStringLiteral("--quit-after"), QStringLiteral("4000") },
        30000);
    QVERIFY2(host.finished, qPrintable(host.error));
    const QString &output = host.output;
    QCOMPARE(host.exitCode, 0);
    // For the first row this looks for "showCreateSharingFolderDlg -> 0".
    QVERIFY2(output.contains(QStringLiteral("%1 -> 0").arg(arguments.at(1))), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("shown ") + dialog), qPrintable(output));
    if (!page.isEmpty()) {
        // The page is appended after the URL has become text. As part of the local path, its "?"
        // and "#" would be encoded as characters of a file name.
        const QString address
            = QUrl::fromLocalFile(localPagePath(QStringLiteral("mui/default/res/"))).toString()
            + page;
        // The closing newline pins the end of the address: without it, "parentid=300" would also
        // match "parentid=300&showCreate=1". Passing both values to one arg() call fills them in a
        // single pass, so a "%3" inside an address is not taken for a place marker.
        QVERIFY2(output.contains(QStringLiteral("page %1 %2\n").arg(dialog, address)),
            qPrintable(output));
    }

    // The record is loaded into this process from what the other processes left behind, so it
    // shows a login that outlasts the host.
    KNuboIpcLoginCache record;
    QVERIFY(loadLoginCache(record));
    QVERIFY(record.isLogined);
    QCOMPARE(record.userId, QStringLiteral("1001"));
}

// The windows belong to the host process, so the test itself needs no GUI application.
QTEST_GUILESS_MAIN(TestHostExports)
#include "tst_hostexports.moc"
