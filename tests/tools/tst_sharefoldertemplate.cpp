#include "support/boundedwait.h"
#include "support/hostprocess.h"
#include "support/nubosimprocess.h"
#include "support/sharefolderpageshome.h"
#include "support/signedincloud.h"

#include "hux/korvixcloudsettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int hostQuitAfterMs = 12000;
const int hostRunLimitMs = 60000;
// A page with its texts on screen has far more dark pixels than this; an empty or white
// window has none.
const int minimumTextPixels = 150;

// On a creation page the user names the folder "Field Team" (on the template home page with the
// team template, on the create-and-invite page with the invite box set to %1) and creates it;
// other pages are left alone.
const QString createOnPage = QStringLiteral(
    "(function () {"
    " var name = document.getElementById('folderName');"
    " if (!name || !document.getElementById('create') || "
    "location.pathname.endsWith('/createsharefolder/index.html')) return;"
    " var team = document.querySelector('input[value=\"m-team\"]'); if (team) team.checked = true;"
    " var invite = document.getElementById('invite'); if (invite && invite.type === 'checkbox') "
    "invite.checked = %1;"
    " name.value = 'Field Team'; document.getElementById('create').click();"
    "})();");

struct CreationRow
{
    QStringList arguments;
    QString dialog;
    bool verified = true;
    bool inviteChecked = false;
    // Whether the 2020 folder dialog follows on its invite page.
    bool followUp = false;
    // The template dialog also names the folder and the request's source to the cloud process.
    bool fromTemplateDialog = false;
};

int darkPixels(const QImage &picture)
{
    const QImage screen = picture.convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x)
            dark += qGray(line[x]) < 80 ? 1 : 0;
    }
    return dark;
}

} // namespace

Q_DECLARE_METATYPE(CreationRow)

// The stand-in host opens the share-folder template, create-and-invite and subtype dialogs; their
// pages create a share folder through the stand-in cloud process, which then opens it, and the
// 2020 folder dialog follows on its invite page for a verified user of the template dialog, when
// the create-and-invite page asks for it, and always after the subtype page. The creation pages
// and the has-been-sent notice are shown with the real web engine too.
class TestShareFolderTemplate : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void pageCreatesTheFolder_data();
    void pageCreatesTheFolder();
    void pagesShowWhatTheyWereGiven_data();
    void pagesShowWhatTheyWereGiven();

private:
    // A fresh home whose user is verified or not, the cloud process on it and the creation
    // pages named; empty when all is ready.
    QString startCloud(bool verified);
    QString runHost(const QStringList &arguments);
    QString simLog();

    QTemporaryDir dir;
    NuboSimProcess sim;
    QString simOutput;
};

void TestShareFolderTemplate::cleanup()
{
    sim.stop();
    simOutput.clear();
}

QString TestShareFolderTemplate::startCloud(bool verified)
{
    const QString error = SignedInCloud::start(sim, dir.path(), verified);
    if (!error.isEmpty())
        return error;
    if (!ShareFolderPagesHome::write())
        return QStringLiteral("cannot name the creation pages");
    // Folder requests ask the cloud for the user's identity state first.
    hux::KOrvixCloudSettings cloud;
    cloud.setValue(QStringLiteral("usercenter/shareIdentity"), QStringLiteral("true"));
    cloud.sync();
    return cloud.status() == QSettings::NoError ? QString()
                                                : QStringLiteral("cannot write the cloud settings");
}

QString TestShareFolderTemplate::runHost(const QStringList &arguments)
{
    const HostProcess::Result host = HostProcess::run(arguments
            + QStringList { "--app", "notepad", "--quit-after", QString::number(hostQuitAfterMs) },
        hostRunLimitMs);
    return host.finished ? host.output : host.error;
}

QString TestShareFolderTemplate::simLog()
{
    simOutput += sim.takeLog();
    return simOutput;
}

void TestShareFolderTemplate::pageCreatesTheFolder_data()
{
    QTest::addColumn<CreationRow>("row");
    const QStringList where { "--parent-id", "0", "--parent-path", "My Space", "--parent-path-id",
        "0" };
    const QStringList tmpl
        = QStringList { "--export", "showCreateShareFolderTmplDlg", "--source", "menu" } + where;
    const QStringList createAndInvite
        = QStringList { "--export", "showShareFolderCreateAndInviteDlg" } + where;
    // The subtype's index is the second argument; the path follows it.
    const QStringList subtype { "--export", "showShareFolderTmplSubtypeDlg", "--parent-id", "0",
        "--type", "1", "--parent-path", "My Space", "--parent-path-id", "0" };
    QTest::newRow("template, verified user: invite page follows")
        << CreationRow { tmpl, "KShareFolderTmplDlg", true, false, true, true };
    QTest::newRow("template, unverified user: no invite page")
        << CreationRow { tmpl, "KShareFolderTmplDlg", false, false, false, true };
    QTest::newRow("create and invite, invite asked")
        << CreationRow { createAndInvite, "KShareFolderCreateAndInviteDlg", true, true, true };
    QTest::newRow("create and invite, invite not asked")
        << CreationRow { createAndInvite, "KShareFolderCreateAndInviteDlg", true, false, false };
    QTest::newRow("template subtype, page asks no invite: invite page follows")
        << CreationRow { subtype, "KShareFolderTemplateSubTypeDlg", true, false, true };
}

void TestShareFolderTemplate::pageCreatesTheFolder()
{
    QFETCH(CreationRow, row);
    QVERIFY(dir.isValid());
    const QString error = startCloud(row.verified);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QString output = runHost(row.arguments
        + QStringList { "--page-script",
            createOnPage.arg(
                row.inviteChecked ? QStringLiteral("true") : QStringLiteral("false")) });
    QVERIFY2(output.contains(row.arguments.at(1) + QStringLiteral(" -> 0")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("shown ") + row.dialog), qPrintable(output));

    // The page's request reaches the cloud process, which makes the folder and then opens it.
    const QRegularExpression made(QStringLiteral(
        "createLinkFolder -> ok \\(share folder Field Team \\((\\w+)\\):\\s+in g200\\)"));
    MARLO_TRY_VERIFY2(made.match(simLog()).hasMatch(), qPrintable(simLog()), 10000);
    const QRegularExpressionMatch folder = made.match(simLog());
    const QString folderId = folder.captured(1);
    const int opened = simLog().indexOf(QStringLiteral("openNewShareFolder -> ok"));
    QVERIFY2(opened > folder.capturedEnd(), qPrintable(simLog()));
    const QString openLine
        = simLog().mid(opened, simLog().indexOf(QLatin1Char('\n'), opened) - opened);
    QVERIFY2(openLine.contains(QStringLiteral("name=Field Team;")), qPrintable(openLine));
    QVERIFY2(openLine.contains(QStringLiteral("path=My Space\\Field Team;")), qPrintable(openLine));
    QCOMPARE(openLine.contains(QStringLiteral("fileid=%1;").arg(folderId)), row.fromTemplateDialog);
    QCOMPARE(openLine.contains(QStringLiteral("source=menu;")), row.fromTemplateDialog);
    // The dialog went away before the host closed what was left.
    QVERIFY2(output.contains(QStringLiteral("closed ") + row.dialog), qPrintable(output));

    const QRegularExpression invitePage(QStringLiteral(
        "page KFolderShareDlg20 "
        "file:///\\S+/sharefolderinvite/index.html#/invite\\?id=(\\w+)&fileId=(\\w+)\\n"));
    const QRegularExpressionMatch invite = invitePage.match(output);
    if (!row.followUp) {
        QVERIFY2(!output.contains(QStringLiteral("KFolderShareDlg20")), qPrintable(output));
        return;
    }
    QVERIFY2(output.contains(QStringLiteral("shown KFolderShareDlg20")), qPrintable(output));
    QVERIFY2(invite.hasMatch(), qPrintable(output));
    QVERIFY2(openLine.contains(QStringLiteral("linkgroupid=%1;").arg(invite.captured(1))),
        qPrintable(openLine));
    QCOMPARE(invite.captured(2), folderId);
}

void TestShareFolderTemplate::pagesShowWhatTheyWereGiven_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("page");

    QTest::newRow("createandinvite")
        << QStringList { "--export", "showShareFolderCreateAndInviteDlg", "--parent-id", "0" }
        << "KShareFolderCreateAndInviteDlg"
        << "/sharefolderv2/invite.html";
    QTest::newRow("subtype") << QStringList { "--export", "showShareFolderTmplSubtypeDlg",
        "--parent-id", "0", "--type", "2" }
                             << "KShareFolderTemplateSubTypeDlg"
                             << "/sharefolderv2/moban.html?idx=2";
    QTest::newRow("templatedata") << QStringList { "--export",
        "showCreateShareFolderTemplateDataDlg", "--parent-id", "300", "--source", "menu",
        "--template-data", "m-class", "--flag" }
                                  << "KShareFolderTmplDlg"
                                  << "/sharefoldertemplate/homepage.html?parentid=300&showCreate=1";
    QTest::newRow("sent") << QStringList { "--export", "showHasBeenSentToShareFolderDlg",
        "--file-id", "f101", "--link-group-id", "g201", "--name", "budget.xlsx", "--title", "Sent" }
                          << "KSentToShareFolderDlg"
                          << "/sharefoldersentto/index.html?filename=budget.xlsx&linkgroupid=g201"
                             "&fileid=f101&title=Sent";
}

void TestShareFolderTemplate::pagesShowWhatTheyWereGiven()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, dialog);
    QFETCH(QString, page);
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb"))
        QSKIP("needs the X display");
    QVERIFY(dir.isValid());
    const QString error = startCloud(true);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Kept beside the test after the run, for whoever wants to look at the pages.
    QVERIFY(QDir().mkpath(QStringLiteral("sharefolder-pages")));
    const QString picture
        = QDir(QStringLiteral("sharefolder-pages"))
              .absoluteFilePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
    const HostProcess::Result host = HostProcess::runOnOwnScreen(arguments
            + QStringList { "--app", "notepad", "--screenshot", picture, "--screenshot-delay",
                "2000", "--quit-after", "8000" },
        hostRunLimitMs, QSize(1280, 1024));
    QVERIFY(host.finished);
    const QString &output = host.output;
    QVERIFY2(output.contains(QStringLiteral("shown ") + dialog), qPrintable(output));
    const int pageAt = output.indexOf(QStringLiteral("page %1 file:///").arg(dialog));
    QVERIFY2(pageAt >= 0, qPrintable(output));
    const QString pageLine = output.mid(pageAt, output.indexOf(QLatin1Char('\n'), pageAt) - pageAt);
    QVERIFY2(pageLine.endsWith(page), qPrintable(pageLine));
    QVERIFY2(output.contains(QStringLiteral("screenshot ") + picture), qPrintable(output));

    const QImage shot(picture);
    QVERIFY(!shot.isNull());
    const int dark = darkPixels(shot);
    QVERIFY2(dark >= minimumTextPixels, qPrintable(QString::number(dark)));
}

QTEST_GUILESS_MAIN(TestShareFolderTemplate)
#include "tst_sharefoldertemplate.moc"
