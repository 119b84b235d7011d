/*
 * End-to-end tests that run the host as a child process and judge it by its standard output, the
 * clipboard line it prints and the log the cloud process writes to standard error. One nubo-sim is
 * started for the whole class, so the tests share its links and depend on their order: the link
 * made for document 200002 is found again by later tests. A test calls runHost, which blocks until
 * the host is done, and then simLog, which drains the log; lines left unread turn up in the next
 * test's log.
 */
#include "hux/huxdirs.h"
#include "support/boundedwait.h"
#include "support/fakeclientprogram.h"
#include "support/qrpicture.h"
#include "win/hosthome.h"
#include "win/registrysettings.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The classic file-share dialog of an intranet build, opened by the stand-in host against the
// stand-in cloud process and used as a person would: the link is copied and shown as a QR code,
// a password is set and seen again by the next run, a local document is uploaded and linked,
// the period is changed and the link closed on the native settings page, and the link is
// handed to DingTalk and Foxmail. The cloud process lives through all runs.
class TestClassicShareHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void seedLinkCopiedAndShownAsQrCode();
    void newLinkWithPasswordSeenAgain();
    void localDocumentUploadedThenLinked();
    void periodChangedAndLinkClosed();
    void handedToDingTalkAndFoxmail();
    void webSettingsPageChangesThePeriod();

private:
    // Runs the host on the share export with the extra options; the clipboard is read while
    // the dialog is still up (readClipboardAfterMs > 0).
    QString runHost(const QStringList &options, QString *clipboard = nullptr);
    QString simLog();

    // Shared by the tests for the QR picture, the uploaded document, the fake programs and the
    // mail request; deleted with the test object.
    QTemporaryDir dir;
    QProcess sim;
};

// The home is emptied before anything else, so the switch file written next survives and a pid
// file left by an earlier run cannot satisfy the wait at the end.
void TestClassicShareHost::initTestCase()
{
    QVERIFY(dir.isValid());
    QDir(win::hostHomeDir()).removeRecursively();
    QSettings switches(win::hostHomeFile("cloudswitches.ini"), QSettings::IniFormat);
    switches.setValue("IntranetVersion/support", true);
    // QSettings writes lazily; the file has to be on disk before another process reads it.
    switches.sync();
    // simLog reads standard error alone, so the two streams must not be merged.
    sim.setProcessChannelMode(QProcess::SeparateChannels);
    sim.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath("nubo-sim"),
        { "--command", "logintype:select" });
    QVERIFY(sim.waitForStarted(5000));
    // A started process need not be ready yet; the pid file shows that it has come far enough to
    // write it.
    MARLO_TRY_VERIFY(QFile::exists(win::hostHomeFile("nubo-sim.pid")), 10000);
}

void TestClassicShareHost::cleanupTestCase()
{
    // The process may have ended by itself or never have started. Waiting after the kill lets
    // QProcess see the end before the member is destroyed.
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(5000);
    }
}

// Runs the host until it quits; with clipboard, on an X screen of its own, so that no other
// test's copy on the shared screen can take the clipboard first, and reads what it copied.
QString TestClassicShareHost::runHost(const QStringList &options, QString *clipboard)
{
    const QString hostProgram = QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath("marlo-host");
    QStringList arguments = QStringList { "--export", "showFileSharingDlg" } + options;
    QString program = hostProgram;
    if (clipboard) {
        // The order counts: xvfb-run takes its own options first, -a for a free display number and
        // -s for the screen, then the program to run and that program's arguments.
        arguments = QStringList { "-a", "-s", "-screen 0 1600x1200x24", hostProgram } + arguments
            + QStringList { "--print-clipboard" };
        program = QStringLiteral("xvfb-run");
    }
    QProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.start(program, arguments);
    // A program that cannot be started gives an empty output and leaves the clipboard string
    // untouched, so the caller's first check on either one fails.
    if (!host.waitForStarted(5000))
        return QString();
    // The bound lies well above the longest --quit-after used here, 12000 ms, which leaves room
    // for a slow start.
    host.waitForFinished(60000);
    const QString output = QString::fromUtf8(host.readAllStandardOutput());
    if (clipboard) {
        const QString marker = QStringLiteral("clipboard: ");
        // The text is printed as a JSON array of one string, so its line breaks stay escaped and
        // it fits on one output line. The last marker counts, and the line is cut at the first
        // line feed after it. Without a marker the array is empty and the clipboard becomes an
        // empty string.
        const int at = output.lastIndexOf(marker);
        const QString line
            = at < 0 ? QString() : output.mid(at + marker.size()).section(QLatin1Char('\n'), 0, 0);
        *clipboard = QJsonDocument::fromJson(line.toUtf8()).array().first().toString();
    }
    return output;
}

// What the cloud process logged since the last call.
QString TestClassicShareHost::simLog()
{
    QTest::qWait(200); // Lets the cloud process's last lines reach the pipe.
    return QString::fromUtf8(sim.readAllStandardError());
}

void TestClassicShareHost::seedLinkCopiedAndShownAsQrCode()
{
    const QString qr = dir.filePath("qr.png");
    QString clipboard;
    const QString output
        = runHost({ "--file-id", "200001", "--name", "plan.docx", "--app", "notepad:TaskPanel",
                      "--grab", "qrCode=" + qr + "@3000", "--quit-after", "7000" },
            &clipboard);
    QVERIFY2(output.contains("shown KFileSharingDlg"), qPrintable(output));
    // The copied text has three lines joined by CR LF: address, file name and password. The copied
    // address carries an f query, which the address in the QR code below does not have.
    QCOMPARE(clipboard,
        QStringLiteral("https://drive.orvix.example/view/l/s700?f=110\r\n [File] plan.docx\r\n"
                       "[password] p4ss"));
    QVERIFY2(output.contains("grab qrCode " + qr), qPrintable(output));
    // Comes after the clipboard and grab checks, so those count even where the decoder is missing.
    // QSKIP leaves the function, so the log check at the end is then not made either.
    if (QStandardPaths::findExecutable("zbarimg").isEmpty())
        QSKIP("zbarimg is not installed (scripts/bootstrap installs it)");
    QCOMPARE(qrpicture::decode(qr), QStringLiteral("https://drive.orvix.example/view/l/s700"));
    const QString log = simLog();
    QVERIFY2(log.contains("getLightLink [200001] -> ok (fileId=200001)"), qPrintable(log));
}

void TestClassicShareHost::newLinkWithPasswordSeenAgain()
{
    const QString output = runHost({ "--file-id", "200002", "--name", "figures.xlsx", "--app",
        "notepad", "--click", "passwordLink@2500", "--quit-after", "5000" });
    QVERIFY2(output.contains("click passwordLink"), qPrintable(output));
    // Read between the two runs, so that the last check sees the log of the second run alone.
    const QString log = simLog();
    QVERIFY2(log.contains("makeLinkV3 MakeLinkV3Arg -> ok (fileId=200002"), qPrintable(log));
    QVERIFY2(log.contains("setLinkChkCode SetLinkChkCodeArg -> ok"), qPrintable(log));

    QString clipboard;
    runHost({ "--file-id", "200002", "--name", "figures.xlsx", "--app", "notepad", "--quit-after",
                "4000" },
        &clipboard);
    const QStringList lines = clipboard.split("\r\n");
    // The third line is there only for a link with a password. The second run clicks nothing, so
    // the password it copies must have come from the cloud process.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(
        lines.at(0).startsWith("https://drive.orvix.example/view/l/ssim"), qPrintable(clipboard));
    QVERIFY2(lines.at(2).startsWith("[password] "), qPrintable(clipboard));
    // The second run found the link made by the first: no new one.
    QVERIFY(!simLog().contains("makeLinkV3"));
}

void TestClassicShareHost::localDocumentUploadedThenLinked()
{
    const QString path = dir.filePath("minutes.txt");
    QFile document(path);
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write("minutes of the meeting\n");
    document.close();
    QString clipboard;
    runHost({ "--file", path, "--app", "notepad", "--quit-after", "9000" }, &clipboard);
    const QString log = simLog();
    // 23 is the size of the document in bytes: 22 characters and the line feed. The file id is
    // given out during the upload, so only its first digit is compared.
    const QStringList steps { "testUpload [,,minutes.txt,23]", "authHttpCall", "newFileSaveTask",
        "copyFileToCloudCache CopyFileToCloudCacheArg -> ok", "getFileState", "getLightLink [3",
        "makeLinkV3 MakeLinkV3Arg -> ok" };
    int at = 0;
    for (const QString &step : steps) {
        // Each search starts where the last step was found, so the steps must come in this order,
        // while other log lines may lie between them.
        const int found = log.indexOf(step, at);
        QVERIFY2(found >= 0, qPrintable(step + "\n" + log));
        at = found;
    }
    QVERIFY2(
        clipboard.startsWith("https://drive.orvix.example/view/l/ssim"), qPrintable(clipboard));
    // No password was set in this run, so the text ends with the file name.
    QVERIFY(clipboard.endsWith(" [File] minutes.txt"));
}

// Closes the link of document 200001, which the first test reads, so the order of these two
// matters; the tests after this one use 200002.
void TestClassicShareHost::periodChangedAndLinkClosed()
{
    const QString output = runHost({ "--file-id", "200001", "--name", "plan.docx", "--app",
        "notepad", "--click", "moreLink@2500", "--choose", "periodCombo=2@700", "--click",
        "closeLinkBtn@700", "--click", "okButton@700", "--quit-after", "8000" });
    QVERIFY2(output.contains("choose periodCombo"), qPrintable(output));
    QVERIFY2(output.contains("click okButton"), qPrintable(output));
    const QString log = simLog();
    // Rows count from zero, 1 hour, 6 hours, 1 day, so row 2 gives 86400 seconds. Range and
    // permission stay empty because only the period was chosen.
    QVERIFY2(log.contains("changeLinkSetting ChangeLinkSettingArg -> ok (linkSid=s700 range= "
                          "permission= period=86400)"),
        qPrintable(log));
    QVERIFY2(log.contains("closeLinkV3 [200001] -> ok"), qPrintable(log));
    QVERIFY2(log.contains("share-file event: #method#=closeLinkV3"), qPrintable(log));
    // Showing the settings page itself changed nothing.
    QCOMPARE(log.count("changeLinkSetting ChangeLinkSettingArg"), 1);
}

void TestClassicShareHost::handedToDingTalkAndFoxmail()
{
    const QString dingTalk = FakeClientProgram::write(dir.filePath("dt/main/current/DingTalk.exe"));
    const QString foxmail = FakeClientProgram::write(dir.filePath("fm/Foxmail.exe"));
    // The entry names an uninstaller in dt, while the fake program lies in dt/main/current, so the
    // host has to work out the program's path from the uninstaller's folder.
    win::RegistrySettings(
        QStringLiteral(
            "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
            "\u9489\u9489"))
        .setValue("UninstallString", dir.filePath("dt/uninst.exe"));
    win::RegistrySettings("HKEY_CURRENT_USER\\Software\\Aerofox\\FoxmailPreview")
        .setValue("Executable", foxmail);
    win::RegistrySettings("HKEY_CURRENT_USER\\Software\\Clients\\Mail")
        .setValue("Default", "Foxmail");
    const QString tmp = dir.filePath("tmp");
    QDir().mkpath(tmp);
    // The host inherits the variable, so its mail request lands in a folder the test knows. It is
    // unset right after the run to keep later runs out of that folder.
    qputenv("TMPDIR", tmp.toUtf8());
    const QString output = runHost({ "--file-id", "200002", "--name", "figures.xlsx", "--app",
        "notepad", "--click", "sddBtn@2500", "--click", "smailBtn@500", "--quit-after", "5000" });
    qunsetenv("TMPDIR");
    QVERIFY2(output.contains("click sddBtn"), qPrintable(output));
    // The programs are started by the host and may record their arguments only after it has quit,
    // hence the waiting. Arguments are recorded one to a line; a lone line feed means that no
    // address or path was passed to DingTalk.
    MARLO_TRY_COMPARE(
        FakeClientProgram::arguments(dingTalk), QByteArray("\n"), BoundedWait::defaultTimeoutMs);
    const QString request = tmp + "/FMMapi.xml";
    MARLO_TRY_COMPARE(FakeClientProgram::arguments(foxmail), "MAPI:\n" + request.toUtf8() + "\n",
        BoundedWait::defaultTimeoutMs);
    QFile mail(request);
    QVERIFY(mail.open(QIODevice::ReadOnly));
    QVERIFY(mail.readAll().contains("<![CDATA[figures.xlsx]]>"));
}

void TestClassicShareHost::webSettingsPageChangesThePeriod()
{
    // The stand-in settings page of the module's resources stands for the cloud's own.
    const QString pages
        = QDir(hux::dirs::resources("marlo")).filePath("mui/default/res/sharesetting");
    QVERIFY(QFile::exists(
        pages + "/orvix_assets/app/orvix_webviews/orvix_cloud_disk/share_setting/v2/index.html"));
    QSettings domains(win::hostHomeFile("settings/domains.ini"), QSettings::IniFormat);
    domains.setValue("domains/js1pcfgcache", QUrl::fromLocalFile(pages).toString());
    domains.sync();
    // The page gets 1000 ms to load before the period is chosen and saved, and another 1500 ms for
    // the save before going back, all well within the 12000 ms of the run.
    const QString script = QStringLiteral(
        "setTimeout(function () {"
        "  document.getElementById('period').value = '3600';"
        "  document.getElementById('save').click();"
        "  setTimeout(function () { document.getElementById('back').click(); }, 1500);"
        "}, 1000);");
    const QString output = runHost({ "--file-id", "200002", "--name", "figures.xlsx", "--app",
        "notepad", "--first-show-setting", "--page-script", script, "--quit-after", "12000" });
    QVERIFY2(output.contains("shown KFileSharingDlg"), qPrintable(output));
    // Removed before the log checks, so that a failing check cannot leave the redirection behind.
    domains.remove("domains/js1pcfgcache");
    // The hand-over test reads no log, so this text may also hold its lines, with a getLightLink
    // for the same document. That is why the later searches start at the PUT: only what follows
    // the save proves anything.
    const QString log = simLog();
    const int read
        = log.indexOf("sendAuthHttpRequest [GET,https://drive.orvix.example,/api/v3/links/200002");
    const int saved = log.indexOf(
        "sendAuthHttpRequest [PUT,https://drive.orvix.example,/api/v3/links/200002", read);
    QVERIFY2(read >= 0 && saved > read, qPrintable(log));
    QVERIFY2(log.indexOf("\"period\": 3600", saved) > saved, qPrintable(log));
    // Back on the link page the link is asked for again.
    QVERIFY2(log.indexOf("getLightLink [200002]", saved) > saved, qPrintable(log));
}

QTEST_MAIN(TestClassicShareHost)
#include "tst_classicsharehost.moc"
