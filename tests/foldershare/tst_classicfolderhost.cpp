#include "hux/kpluginssettings.h"
#include "support/boundedwait.h"
#include "support/qrpicture.h"
#include "win/hosthome.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Dark pixels of text and lines that a dialog with something readable shows at least.
const int readablePixels = 150;

int darkPixels(const QString &file)
{
    const QImage image(file);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    }
    return count;
}

// The index of the first of the lines at or after from, each after the one before; -1 when
// one of them is missing.
int inOrder(const QString &log, const QStringList &lines, int from = 0)
{
    int at = from;
    int first = -1;
    for (const QString &line : lines) {
        at = log.indexOf(line, at);
        if (at < 0)
            return -1;
        if (first < 0)
            first = at;
    }
    return first;
}

} // namespace

// The classic folder road as a user takes it, with the stand-in host against the stand-in cloud
// process: a folder of the cloud space not yet shared is confirmed, becomes a share folder, its
// invite link shows with a QR code that reads back as the link the cloud process made, and on
// the members page someone is added, given another role and removed again. The cloud process
// lives through all runs.
class TestClassicFolderHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void confirmedFolderSharedAndMembersChanged();
    void officeCallerReopensOnTheMembersPage();

private:
    // Runs the host on the classic folder export on a display of its own, so that windows of
    // tests running beside it cannot cover what it shows; returns what it printed.
    QString runHost(const QStringList &options);
    // What the cloud process logged since the last call, once it holds the line.
    QString simLog(const QString &until);

    QTemporaryDir dir;
    QProcess sim;
    QString folder;
    QString link;
};

void TestClassicFolderHost::initTestCase()
{
    QVERIFY(dir.isValid());
    QDir(win::hostHomeDir()).removeRecursively();
    {
        hux::KPluginsSettings settings;
        settings.setValue(QStringLiteral("marlo/isNewShare"), false);
    }
    // The seeded folder "Projects" in the user's cloud root, as the cloud process logs in.
    folder = win::hostHomeFile("cloud/1001/Projects");
    QVERIFY(QDir().mkpath(folder));
    sim.setProcessChannelMode(QProcess::SeparateChannels);
    sim.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath("nubo-sim"),
        { "--command", "logintype:select" });
    QVERIFY(sim.waitForStarted(5000));
    MARLO_TRY_VERIFY(QFile::exists(win::hostHomeFile("nubo-sim.pid")), 10000);
    MARLO_TRY_VERIFY(QFile::exists(win::hostHomeFile("login/logincache.ini")), 10000);
}

void TestClassicFolderHost::cleanupTestCase()
{
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(5000);
    }
}

QString TestClassicFolderHost::runHost(const QStringList &options)
{
    QProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    host.setProcessEnvironment(environment);
    host.start("xvfb-run",
        QStringList { "-a", "-s", "-screen 0 1280x1024x24",
            QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath("marlo-host"), "--export",
            "showFolderSharingDlg", "--file", folder, "--file-id", "200010", "--group-id", "g200",
            "--name", "Projects" }
            + options);
    if (!host.waitForFinished(60000))
        return host.errorString();
    return QString::fromUtf8(host.readAllStandardOutput());
}

QString TestClassicFolderHost::simLog(const QString &until)
{
    QString log;
    const bool holds = QTest::qWaitFor(
        [&] {
            log += QString::fromUtf8(sim.readAllStandardError());
            return log.contains(until);
        },
        5000);
    return holds ? log : log + QStringLiteral("\n(no \"%1\" within 5 s)").arg(until);
}

void TestClassicFolderHost::confirmedFolderSharedAndMembersChanged()
{
    const QString qr = dir.filePath("qr.png");
    const QString confirmPicture = dir.filePath("confirm.png");
    const QString folderPicture = dir.filePath("folder.png");
    QFile::remove(confirmPicture);
    QFile::remove(folderPicture);
    // On the members page as a user: someone found by mail address and added, made read-only,
    // removed, then back to the link.
    const QString script = QStringLiteral(
        "(function run() {"
        "  var page = window.folderSharePage;"
        "  if (!page || document.getElementById('status').textContent === 'Loading\\u2026') {"
        "    setTimeout(run, 100); return; }"
        "  page.findUser('second@orvix.example')"
        "    .then(function (id) { return page.addMember(id, 'write'); })"
        "    .then(function () { return page.setRole('1002', 'read'); })"
        "    .then(function () { return page.removeMember('1002'); })"
        "    .then(function () { document.getElementById('back').click(); });"
        "})();");
    const QString output = runHost({ "--app", "notepad", "--screenshot", confirmPicture,
        "--screenshot-delay", "1000", "--click", "okButton@2500", "--grab",
        "qrCode=" + qr + "@3000", "--grab", "KFileSharingDlgUi=" + folderPicture, "--click",
        "moreLink@500", "--page-script", script, "--quit-after", "15000" });
    QVERIFY2(output.contains("shown KFolderShare19Dlg"), qPrintable(output));
    QVERIFY2(output.contains("screenshot " + confirmPicture), qPrintable(output));
    QVERIFY2(output.contains("click okButton"), qPrintable(output));
    QVERIFY2(output.contains("shown KFolderSharingDlg"), qPrintable(output));
    QVERIFY2(output.contains("grab qrCode " + qr), qPrintable(output));
    QVERIFY2(output.contains("grab KFileSharingDlgUi " + folderPicture), qPrintable(output));
    QVERIFY2(output.contains("click moreLink"), qPrintable(output));
    QVERIFY2(darkPixels(confirmPicture) > readablePixels, qPrintable(confirmPicture));
    QVERIFY2(darkPixels(folderPicture) > readablePixels, qPrintable(folderPicture));

    const QString log = simLog("memberId=1002 -> members: 1001 creator)");
    const QRegularExpressionMatch made
        = QRegularExpression("createShareFolder CreateShareFolderArg -> ok \\(userId=1001 "
                             "folderId=200010 -> group (\\d+) \\(Projects\\)")
              .match(log);
    QVERIFY2(made.hasMatch(), qPrintable(log));
    const QString group = made.captured(1);
    const QRegularExpressionMatch invite = QRegularExpression(
        "getGroupInviteLink GetGroupInviteLinkArg -> ok \\(userId=1001 groupId=" + group
        + " -> link (https://pan\\.orvix\\.example/join/\\w+) \\(Projects\\)")
                                               .match(log);
    QVERIFY2(invite.hasMatch(), qPrintable(log));
    link = invite.captured(1);
    const int check = log.indexOf("canShareFolder CanShareFolderArg -> ok (groupId=g200 "
                                  "fileId=200010 -> can share)");
    QVERIFY2(
        check >= 0 && check < made.capturedStart() && made.capturedEnd() < invite.capturedStart(),
        qPrintable(log));
    const QString members = " groupId=" + group;
    const int changes = inOrder(log,
        { "getGroupMembers GetGroupMembersArg -> ok (userId=1001" + members
                + " -> members: 1001 creator)",
            "getUsers GetUsersArg -> ok (email=second@orvix.example phone=0 -> user 1002 (Second "
            "User))",
            "addGroupMembers AddGroupMembersArg -> ok (userId=1001" + members
                + " memberIds=1002 memberRole=write -> members: 1001 creator, 1002 write)",
            "changeMemberRole ChangeMemberRoleArg -> ok (userId=1001" + members
                + " memberId=1002 role=read -> members: 1001 creator, 1002 read)",
            "removeGroupMember RemoveGroupMemberArg -> ok (userId=1001" + members
                + " memberId=1002 -> members: 1001 creator)" },
        invite.capturedEnd());
    QVERIFY2(changes >= 0, qPrintable(log));
    // Back on the link page the link is asked for again.
    QVERIFY2(log.indexOf("getGroupInviteLink", changes) > changes, qPrintable(log));

    if (QStandardPaths::findExecutable("zbarimg").isEmpty())
        QSKIP("zbarimg is not installed (scripts/bootstrap installs it)");
    QCOMPARE(qrpicture::decode(qr), link);
}

void TestClassicFolderHost::officeCallerReopensOnTheMembersPage()
{
    if (link.isEmpty())
        QSKIP("needs the share folder of the run before");
    // An office caller runs the confirm dialog modally and opens the folder dialog itself;
    // --flag opens it on the members page once the link is there.
    const QString output = runHost(
        { "--app", "orvix", "--flag", "--click", "okButton@2000", "--quit-after", "8000" });
    QVERIFY2(output.contains("shown KFolderShare19Dlg"), qPrintable(output));
    QVERIFY2(output.contains("finished KFolderShare19Dlg -> 1"), qPrintable(output));
    QVERIFY2(output.contains("shown KFolderSharingDlg"), qPrintable(output));
    const QString log = simLog("getGroupMembers");
    // The folder shared already: the same group and the same link, no second group.
    QVERIFY2(log.contains("-> shared already in group"), qPrintable(log));
    QVERIFY2(log.contains("-> link " + link + " (Projects)"), qPrintable(log));
    QVERIFY2(log.indexOf("getGroupMembers", log.indexOf("-> link ")) > 0, qPrintable(log));
}

QTEST_GUILESS_MAIN(TestClassicFolderHost)
#include "tst_classicfolderhost.moc"
