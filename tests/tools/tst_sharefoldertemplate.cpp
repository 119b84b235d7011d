#include "support/sharefolderpageshome.h"
#include "support/signedincloud.h"

#include "hux/korvixcloudsettings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int hostQuitAfterMs = 20000;
const int hostRunLimitMs = 60000;
// A page with its texts on screen has far more dark pixels than this; an empty or white
// window has none.
const int minimumTextPixels = 150;

// The user names the folder on the template home page and creates it; other pages are left.
const QString createOnHomePage
    = QStringLiteral("if (location.pathname.endsWith('/sharefoldertemplate/homepage.html')) {"
                     " document.getElementById('folderName').value = 'Field Team';"
                     " document.querySelector('input[value=\"m-team\"]').checked = true;"
                     " document.getElementById('create').click(); }");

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

// The stand-in host opens the share-folder template dialog and its page creates a share folder
// through the stand-in cloud process, which then opens it; a verified user goes on to the 2020
// folder dialog's invite page. The creation pages of the cloud and the has-been-sent notice are
// shown with the real web engine too.
class TestShareFolderTemplate : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void templatePageCreatesTheFolder_data();
    void templatePageCreatesTheFolder();
    void pagesShowWhatTheyWereGiven_data();
    void pagesShowWhatTheyWereGiven();

private:
    // A fresh home whose user is verified or not, the cloud process on it and the creation
    // pages named; empty when all is ready.
    QString startCloud(bool verified);
    QString runHost(const QStringList &arguments);
    QString simLog();

    QTemporaryDir dir;
    QProcess sim;
    QString simOutput;
};

void TestShareFolderTemplate::cleanup()
{
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(5000);
    }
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
    QProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host")),
        arguments
            + QStringList { "--app", "notepad", "--quit-after", QString::number(hostQuitAfterMs) });
    if (!host.waitForFinished(hostRunLimitMs))
        return host.errorString();
    return QString::fromUtf8(host.readAllStandardOutput());
}

QString TestShareFolderTemplate::simLog()
{
    simOutput += QString::fromUtf8(sim.readAll());
    return simOutput;
}

void TestShareFolderTemplate::templatePageCreatesTheFolder_data()
{
    QTest::addColumn<bool>("verified");
    QTest::newRow("verified user: invite page follows") << true;
    QTest::newRow("unverified user: no invite page") << false;
}

void TestShareFolderTemplate::templatePageCreatesTheFolder()
{
    QFETCH(bool, verified);
    QVERIFY(dir.isValid());
    const QString error = startCloud(verified);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QString output = runHost({ "--export", "showCreateShareFolderTmplDlg", "--parent-id", "0",
        "--parent-path", "My Space", "--parent-path-id", "0", "--source", "menu", "--page-script",
        createOnHomePage });
    QVERIFY2(
        output.contains(QStringLiteral("showCreateShareFolderTmplDlg -> 0")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("shown KShareFolderTmplDlg")), qPrintable(output));
    QVERIFY2(output.contains(QRegularExpression(
                 QStringLiteral("page KShareFolderTmplDlg "
                                "file:///\\S+/sharefoldertemplate/homepage.html\\?parentid=0\\n"))),
        qPrintable(output));

    // The page's request reaches the cloud process, which makes the folder and then opens it.
    const QRegularExpression made(QStringLiteral(
        "createLinkFolder -> ok \\(share folder Field Team \\((\\w+)\\):\\s+in g200\\)"));
    QTRY_VERIFY2_WITH_TIMEOUT(made.match(simLog()).hasMatch(), qPrintable(simLog()), 10000);
    const QRegularExpressionMatch folder = made.match(simLog());
    const QString folderId = folder.captured(1);
    const int opened = simLog().indexOf(QStringLiteral("openNewShareFolder -> ok"));
    QVERIFY2(opened > folder.capturedEnd(), qPrintable(simLog()));
    const QString openLine
        = simLog().mid(opened, simLog().indexOf(QLatin1Char('\n'), opened) - opened);
    QVERIFY2(openLine.contains(QStringLiteral("fileid=%1;").arg(folderId)), qPrintable(openLine));
    QVERIFY2(openLine.contains(QStringLiteral("path=My Space\\Field Team;")), qPrintable(openLine));
    QVERIFY2(openLine.contains(QStringLiteral("source=menu;")), qPrintable(openLine));
    // The dialog went away before the host closed what was left.
    QVERIFY2(output.contains(QStringLiteral("closed KShareFolderTmplDlg")), qPrintable(output));

    const QRegularExpression invitePage(QStringLiteral(
        "page KFolderShareDlg20 "
        "file:///\\S+/sharefolderinvite/index.html#/invite\\?id=(\\w+)&fileId=(\\w+)\\n"));
    const QRegularExpressionMatch invite = invitePage.match(output);
    if (!verified) {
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
    QProcess host;
    // A display of its own: windows of tests running beside it cannot cover the picture.
    host.start(QStringLiteral("xvfb-run"),
        QStringList { "-a", "-s", "-screen 0 1280x1024x24",
            QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host")) }
            << arguments
            << QStringList { "--app", "notepad", "--screenshot", picture, "--screenshot-delay",
                   "2000", "--quit-after", "8000" });
    QVERIFY(host.waitForFinished(hostRunLimitMs));
    const QString output = QString::fromUtf8(host.readAllStandardOutput());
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
