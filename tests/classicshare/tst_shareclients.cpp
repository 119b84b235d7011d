/*
 * Checks how installed mail and chat clients are found and how a share is handed to them, without
 * the real programs. Tests write registry values and fake programs, run the function, and then
 * look at its result, the files it wrote and the log of system calls, which handoffsOf() filters
 * by call name. init() resets the home and moves the temporary directory before each row. The
 * directory itself lasts for the whole run, so files of one row are still there in the next unless
 * removed.
 */
#include "classicshare/kshareclients.h"

#include "support/fakeclientprogram.h"
#include "support/signedinhome.h"
#include "win/handofflog.h"
#include "win/hosthome.h"
#include "win/registrysettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {

void setRegistry(const QString &key, const QString &value, const QString &data)
{
    win::RegistrySettings(key).setValue(value, data);
}

// A file that can't be opened reads as empty, so a comparison with expected content fails instead
// of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the order of the log and returns an empty list when the call was not made, so a test can
// check for absence by size.
QList<QJsonObject> handoffsOf(const QString &call)
{
    QList<QJsonObject> found;
    for (const QJsonObject &entry : win::handoffs()) {
        if (entry.value("call").toString() == call)
            found << entry;
    }
    return found;
}

const QString qqClsid = QStringLiteral("{53D2405C-48AB-4C8A-8F59-CE0610F13BBC}");

} // namespace

class TestShareClients : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void detection_data();
    void detection();
    void friendMenuText_data();
    void friendMenuText();
    void foxmailRequestFile();
    void qqShortcutReplacesAnOldOne();
    void qqSendToFriend_data();
    void qqSendToFriend();
    void mailForTheDefaultClient_data();
    void mailForTheDefaultClient();

private:
    QTemporaryDir dir;
};

void TestShareClients::init()
{
    QVERIFY(SignedInHome::reset());
    // QDir::tempPath() reads this variable on Unix, which sends request files written there into
    // this test's own directory.
    qputenv("TMPDIR", dir.filePath("tmp").toUtf8());
    QDir().mkpath(dir.filePath("tmp"));
}

void TestShareClients::detection_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // This path and the program path are relative to the temporary directory. An empty program
    // means that the search has to fail.
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("program");
    const QString uninstall
        = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    // The value names the install folder, and the program is expected in Bin below it.
    QTest::newRow("QQ, user key") << "qq"
                                  << "HKEY_CURRENT_USER\\SOFTWARE\\Tencent\\QQ2009"
                                  << "Install"
                                  << "qq"
                                  << "qq/Bin/QQ.exe";
    // The value names the uninstaller, so the search starts from its folder: tim/uninst.exe leads
    // to tim/Bin/TIM.exe.
    QTest::newRow("TIM") << "tim" << uninstall + "TIM"
                         << "UninstallString"
                         << "tim/uninst.exe"
                         << "tim/Bin/TIM.exe";
    // The same derivation with a deeper path: dt/uninst.exe leads to dt/main/current/DingTalk.exe.
    QTest::newRow("DingTalk, Chinese key name")
        << "dingtalk" << uninstall + QStringLiteral("\u9489\u9489") << "UninstallString"
        << "dt/uninst.exe"
        << "dt/main/current/DingTalk.exe";
    QTest::newRow("WeChat Work, Chinese key name")
        << "wechatwork" << uninstall + QStringLiteral("\u4f01\u4e1a\u5fae\u4fe1")
        << "UninstallString"
        << "wx/uninst.exe"
        << "wx/WXWork.exe";
    // Here the value is the program itself and needs no derivation.
    QTest::newRow("Foxmail preview") << "foxmail"
                                     << "HKEY_CURRENT_USER\\Software\\Aerofox\\FoxmailPreview"
                                     << "Executable"
                                     << "fm/Foxmail.exe"
                                     << "fm/Foxmail.exe";
    // A registry value alone is not enough: the program has to exist on disk.
    QTest::newRow("value naming nothing") << "qq"
                                          << "HKEY_CURRENT_USER\\SOFTWARE\\Tencent\\QQ2009"
                                          << "Install"
                                          << "nowhere"
                                          << "";
}

void TestShareClients::detection()
{
    QFETCH(QString, client);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, data);
    QFETCH(QString, program);
    setRegistry(key, value, dir.filePath(data));
    if (!program.isEmpty())
        QVERIFY(!FakeClientProgram::write(dir.filePath(program)).isEmpty());
    QString found;
    bool ok = false;
    if (client == "qq")
        ok = findQQExe(&found);
    else if (client == "tim")
        ok = findTimExe(&found);
    else if (client == "dingtalk")
        ok = findDingTalkExe(&found);
    else if (client == "wechatwork")
        ok = findWeChatWorkExe(&found);
    else
        ok = findFoxmailExe(&found);
    QCOMPARE(ok, !program.isEmpty());
    if (ok)
        QCOMPARE(found, dir.filePath(program));
    QDir(dir.filePath(data)).removeRecursively();
}

void TestShareClients::friendMenuText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("english") << "Send to QQ Friend" << true;
    QTest::newRow("friend character") << QStringLiteral("\u53d1\u9001\u5230QQ\u597d\u53cb") << true;
    // The word friend is there, so only the lower-case qq decides. The match on QQ is
    // case-sensitive.
    QTest::newRow("lower-case qq") << "send to qq friend" << false;
    QTest::newRow("no friend") << "Open with QQ" << false;
}

void TestShareClients::friendMenuText()
{
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(isQQFriendMenuText(text), matches);
    // The overloads for narrow and wide strings have to agree with the QString one, also for the
    // Chinese text.
    QCOMPARE(isQQFriendMenuText(text.toStdString()), matches);
    QCOMPARE(isQQFriendMenuText(text.toStdWString()), matches);
}

void TestShareClients::foxmailRequestFile()
{
    const QString foxmail = FakeClientProgram::write(dir.filePath("fm/Foxmail.exe"));
    // The registry names only the library. The program is found beside it, in the same folder.
    setRegistry("HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\Mail\\Foxmail", "DllPath",
        dir.filePath("fm/fmapi.dll"));
    // The ampersand and the quotes are there to test escaping, since the name and the path go into
    // XML attributes.
    const QString attachment = dir.filePath("R&D \"plan\".docx");
    QFile file(attachment);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("words");
    file.close();
    const QString request = QDir::tempPath() + "/FMMapi.xml";
    // An older, longer request must not leave its tail behind.
    QFile old(request);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4096, 'x'));
    old.close();

    // The %2 in the subject has to come out as written, which chained arg() calls on the template
    // could break. The ]]> in the body would end its CDATA section early, and the lone line feed
    // has to become a CR LF pair.
    QVERIFY(sendByFoxmail(
        QString(), "Plan %2 for <Q3>", "Link ]]> text\nline two", "R&D \"plan\".docx", attachment));
    const QString path = attachment.toHtmlEscaped();
    // To carry ]]> the section is closed after ]] and a new one opened before >, giving
    // ]]]]><![CDATA[>. A single arg() fills %1, so the %2 of the subject stays.
    const QByteArray expected = QStringLiteral(
        "<FMMAPI version=\"1.0\">\r\n<Subject>\r\n\t<![CDATA[Plan %2 for <Q3>]]>\r\n</Subject>\r\n"
        "<Receivers>\r\n\t<Receiver email=\"\" type=\"1\" />\r\n</Receivers>\r\n"
        "<Attachments>\r\n<attachment name=\"R&amp;D &quot;plan&quot;.docx\" path=\"%1\"/>\r\n"
        "</Attachments>\r\n<Content>\r\n\t<![CDATA[Link ]]]]><![CDATA[> text\r\nline two]]>\r\n"
        "</Content>\r\n</FMMAPI>")
                                    .arg(path)
                                    .toUtf8();
    QCOMPARE(readAll(request), expected);
    // The program runs as a process of its own, so its record is polled for. It shows that the
    // parameter string was split into two arguments at the space.
    QTRY_COMPARE(
        FakeClientProgram::arguments(foxmail), QByteArray("MAPI:\n") + request.toUtf8() + "\n");
    const QList<QJsonObject> starts = handoffsOf("ShellExecuteExW");
    QCOMPARE(starts.size(), 1);
    QCOMPARE(starts.first().value("parameters").toString(), "MAPI: " + request);
    QCOMPARE(starts.first().value("show").toInt(), 5);
}

void TestShareClients::qqShortcutReplacesAnOldOne()
{
    const QString path = qqShortcutPath("plan.docx");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(300, 'x'));
    old.close();
    // No extension is installed: the hand-off fails, the shortcut is written all the same.
    QVERIFY(shareLinkToQQ("plan.docx", "https://pan.orvix.example/l/s700?f=101") < 0);
    // There is no line end after the address, and leftovers of the 300 old bytes would make this
    // fail.
    QCOMPARE(readAll(path),
        QByteArray("[InternetShortcut]\r\nURL=https://pan.orvix.example/l/s700?f=101"));
}

void TestShareClients::qqSendToFriend_data()
{
    // Items are separated by semicolons, each as verb|text. An empty string leaves the extension
    // unregistered.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("invokedVerb");
    QTest::addColumn<bool>("failed");
    // The first text does not match, so the verb of the second item is invoked, not simply the
    // first entry.
    QTest::newRow("second item") << "open|Open;qqsend|Send to QQ friend" << false << "qqsend"
                                 << false;
    // A menu without a matching item invokes nothing, yet does not count as a failure.
    QTest::newRow("no friend command") << "open|Open" << false << "" << false;
    QTest::newRow("filtered extension") << "qqsend|Send to QQ friend" << true << "" << true;
    QTest::newRow("not installed") << "" << false << "" << true;
}

void TestShareClients::qqSendToFriend()
{
    QFETCH(QString, menu);
    QFETCH(bool, filtered);
    QFETCH(QString, invokedVerb);
    QFETCH(bool, failed);
    if (!menu.isEmpty())
        setRegistry("HKEY_CLASSES_ROOT\\CLSID\\" + qqClsid, "Menu", menu);
    if (filtered) {
        QSettings filter(win::hostHomeFile("settings/comfilter.ini"), QSettings::IniFormat);
        // The filter holds the id in lower case while the registry key has it in upper case, so
        // the comparison has to ignore case.
        filter.setValue("filtered", QStringList { qqClsid.toLower() });
    }
    const long result = shareLinkToQQ("plan.docx", "https://pan.orvix.example/l/s700");
    // A negative result means failure, as with an HRESULT.
    QCOMPARE(result < 0, failed);
    const QList<QJsonObject> invoked = handoffsOf("InvokeCommand");
    QCOMPARE(invoked.size(), invokedVerb.isEmpty() ? 0 : 1);
    if (!invoked.isEmpty()) {
        QCOMPARE(invoked.first().value("verb").toString(), invokedVerb);
        QCOMPARE(invoked.first().value("file").toString(), qqShortcutPath("plan.docx"));
        QCOMPARE(invoked.first().value("size").toInt(), 56);
        QCOMPARE(invoked.first().value("mask").toInt(), 0x4000);
    }
    if (failed) {
        // The runnable makes the same attempt in a pool thread and reports the failure in a
        // message box. The pool deletes it after the run, so no pointer is kept.
        QThreadPool::globalInstance()->start(new KShareQQRunnable("plan.docx", "x", 42));
        // The log may be read only once the worker has finished.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        const QList<QJsonObject> boxes = handoffsOf("MessageBoxW");
        // One box in total: the direct call above failed too, but showed none.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().value("caption").toString(), QStringLiteral("Error"));
        // The number given to the runnable comes back as the owner of the box, logged as text.
        QCOMPARE(boxes.first().value("owner").toString(), QStringLiteral("42"));
    }
}

void TestShareClients::mailForTheDefaultClient_data()
{
    QTest::addColumn<bool>("attachmentExists");
    QTest::newRow("with the document") << true;
    QTest::newRow("document gone") << false;
}

void TestShareClients::mailForTheDefaultClient()
{
    QFETCH(bool, attachmentExists);
    const QString attachment = dir.filePath("plan.docx");
    // The directory is shared between rows, so the document of the row before has to go for the
    // second case to hold.
    QFile::remove(attachment);
    if (attachmentExists) {
        // The inner scope closes the file and flushes its content before the worker can look at
        // it.
        QFile file(attachment);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("words");
    }
    QThreadPool::globalInstance()->start(
        new KShareSendMail2Runnable(QString(), "plan.docx", "Hi,\nline", attachment));
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    const QList<QJsonObject> mails = handoffsOf("MAPISendMail");
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().value("subject").toString(), QStringLiteral("plan.docx"));
    // The line feed stays as it is here, unlike in the Foxmail request.
    QCOMPARE(mails.first().value("body").toString(), QStringLiteral("Hi,\nline"));
    // A missing document does not stop the mail: it is sent with an empty attachment path.
    QCOMPARE(
        mails.first().value("attachment").toString(), attachmentExists ? attachment : QString());
}

QTEST_MAIN(TestShareClients)
#include "tst_shareclients.moc"
