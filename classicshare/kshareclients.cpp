/*
 * Finds chat and mail programs on the computer and hands them a link or a mail. The finders build
 * candidate paths from registry values and accept the first that is an existing file. For Foxmail
 * and QQ the content is first written to a file in the temporary folder, and then the file's path
 * is passed on: to Foxmail as a start parameter, to QQ through QQSharer. The two runnables do work
 * that may block, a message box and a system mail call, away from the thread that queued them.
 */
#include "classicshare/kshareclients.h"

#include "classicshare/qqsharer.h"
#include "core/settingsreaders.h"
#include "hux/huxunsafe.h"
#include "win/registrysettings.h"
#include "win/shellexecute.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// %1 is the registry root and %2 the program's own key name.
const QString uninstallKey
    = QStringLiteral("%1\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%2");
const QString localMachine = QStringLiteral("HKEY_LOCAL_MACHINE");
const QString currentUser = QStringLiteral("HKEY_CURRENT_USER");
// The uninstall keys of DingTalk and WeChat Work carry the programs' Chinese names.
const QString dingTalkKeyName = QStringLiteral("\u9489\u9489");
const QString weChatWorkKeyName = QStringLiteral("\u4f01\u4e1a\u5fae\u4fe1");
const QString defaultDownloadSite = QStringLiteral("https://www.orvix.example/download");

QString registryValue(const QString &key, const QString &value)
{
    return win::RegistrySettings(key).value(value).toString();
}

// The directory part of a path held by a registry value; "." when it has no separator.
QString folderOf(const QString &value)
{
    const int slash
        = qMax(value.lastIndexOf(QLatin1Char('\\')), value.lastIndexOf(QLatin1Char('/')));
    return slash < 0 ? QStringLiteral(".") : value.left(slash);
}

QString joined(const QStringList &parts)
{
    return parts.join(QDir::separator());
}

// The order of the candidates is their priority. The output path may be null when only the
// existence matters, and it is left unchanged when nothing is found. A folder of the same name
// does not count.
bool firstExisting(const QStringList &candidates, QString *path)
{
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            if (path)
                *path = candidate;
            return true;
        }
    }
    return false;
}

bool findUninstalledProgram(const QString &keyName, const QStringList &tail, QString *path)
{
    QStringList candidates;
    for (const QString &root : { localMachine, currentUser }) {
        const QString value
            = registryValue(uninstallKey.arg(root, keyName), QStringLiteral("UninstallString"));
        candidates << joined(QStringList { folderOf(value) } + tail);
    }
    return firstExisting(candidates, path);
}

// Writes the text new from its start, line feeds as CR LF.
bool writeTextFile(const QString &path, const QByteArray &bytes)
{
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = bytes;
    // Existing CR LF pairs are first reduced to LF; otherwise the second step would turn them into
    // CR CR LF. So "a\r\nb\n" ends up as "a\r\nb\r\n". The file is opened without the text flag,
    // so Qt converts nothing itself.
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");
    // A partial write counts as a failure, too.
    const bool written = file.write(text) == text.size();
    file.close();
    return written;
}

// Escapes the angle brackets, the ampersand and the double quote, so the text can stand inside a
// double-quoted attribute.
QString xmlAttribute(const QString &text)
{
    return text.toHtmlEscaped();
}

// A "]]>" inside would end the section early; it is split over two sections.
QString cdata(const QString &text)
{
    QString safe = text;
    // For "x]]>y" the first section ends in "x]]" and the next one starts with ">y", so a reader
    // gets the original text back.
    safe.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return safe;
}

} // namespace

bool findQQExe(QString *path)
{
    QStringList candidates;
    for (const QString &root : { localMachine, currentUser }) {
        // Unlike the uninstall entries, this value is used as the install folder itself, so no
        // file name is cut off.
        const QString value = registryValue(
            root + QStringLiteral("\\SOFTWARE\\Tencent\\QQ2009"), QStringLiteral("Install"));
        candidates << joined({ value, QStringLiteral("Bin"), QStringLiteral("QQ.exe") });
    }
    return firstExisting(candidates, path);
}

bool findTimExe(QString *path)
{
    return findUninstalledProgram(
        QStringLiteral("TIM"), { QStringLiteral("Bin"), QStringLiteral("TIM.exe") }, path);
}

bool findDingTalkExe(QString *path)
{
    return findUninstalledProgram(dingTalkKeyName,
        { QStringLiteral("main"), QStringLiteral("current"), QStringLiteral("DingTalk.exe") },
        path);
}

bool findWeChatWorkExe(QString *path)
{
    return findUninstalledProgram(weChatWorkKeyName, { QStringLiteral("WXWork.exe") }, path);
}

bool findFoxmailExe(QString *path)
{
    // These values are treated as paths of files beside Foxmail.exe: the file name is dropped and
    // "Foxmail.exe" put in its place. The mail client registration is tried first, then the
    // machine's FoxmailPreview key, then the user's.
    const QStringList values {
        registryValue(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Clients\\Mail\\Foxmail"),
            QStringLiteral("DllPath")),
        registryValue(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Aerofox\\FoxmailPreview"),
            QStringLiteral("Executable")),
        registryValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\Aerofox\\FoxmailPreview"),
            QStringLiteral("Executable")),
    };
    QStringList candidates;
    for (const QString &value : values)
        candidates << joined({ folderOf(value), QStringLiteral("Foxmail.exe") });
    return firstExisting(candidates, path);
}

bool isFoxmailDefaultMailClient()
{
    // The key's unnamed value is stored under "Default".
    return registryValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\Clients\\Mail"),
               QStringLiteral("Default"))
               .compare(QLatin1String("Foxmail"), Qt::CaseInsensitive)
        == 0;
}

// "Send to QQ Friend" matches, "send to qq friend" does not, because the first test respects case.
bool isQQFriendMenuText(const QString &text)
{
    return text.contains(QLatin1String("QQ"))
        && (text.contains(QLatin1String("friend"), Qt::CaseInsensitive)
            || text.contains(QChar(0x53CB), Qt::CaseInsensitive));
}

// The bytes are read as UTF-8, and only up to the first zero byte.
bool isQQFriendMenuText(const std::string &text)
{
    return isQQFriendMenuText(QString::fromUtf8(text.c_str()));
}

bool isQQFriendMenuText(const std::wstring &text)
{
    return isQQFriendMenuText(QString::fromStdWString(text));
}

QString foxmailRequestText(const QString &recipient, const QString &subject, const QString &body,
    const QString &attachmentName, const QString &attachmentPath)
{
    // Stays empty without an existing attachment, so %3 below leaves no trace in the request.
    QString attachment;
    if (!attachmentPath.isEmpty() && QFileInfo(attachmentPath).isFile()) {
        attachment = QStringLiteral(
            "<Attachments>\n<attachment name=\"%1\" path=\"%2\"/>\n</Attachments>\n")
                         .arg(xmlAttribute(attachmentName), xmlAttribute(attachmentPath));
    }
    // One filling step: a placeholder inside a filled-in text stays text.
    return QStringLiteral("<FMMAPI version=\"1.0\">\n<Subject>\n\t<![CDATA[%1]]>\n</Subject>\n"
                          "<Receivers>\n\t<Receiver email=\"%2\" type=\"1\" />\n</Receivers>\n"
                          "%3<Content>\n\t<![CDATA[%4]]>\n</Content>\n</FMMAPI>")
        .arg(cdata(subject), xmlAttribute(recipient), attachment, cdata(body));
}

// Foxmail is looked up before anything is written, so no request file is left behind when it is
// missing. The file name is fixed, and each request replaces the one before. True means that the
// program was started, not that the mail was sent.
bool sendByFoxmail(const QString &recipient, const QString &subject, const QString &body,
    const QString &attachmentName, const QString &attachmentPath)
{
    QString foxmail;
    if (!findFoxmailExe(&foxmail))
        return false;
    const QString requestPath = QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator()
        + QStringLiteral("FMMapi.xml");
    const QString text
        = foxmailRequestText(recipient, subject, body, attachmentName, attachmentPath);
    if (!writeTextFile(requestPath, text.toUtf8()))
        return false;
    return startClientProgram(foxmail, QStringLiteral("MAPI: %1").arg(requestPath));
}

// The extension is added to the whole name, so "report.docx" gives "report.docx.url". The name
// goes into the path unchanged and must therefore be valid as a file name.
QString qqShortcutPath(const QString &fileName)
{
    return QDir::toNativeSeparators(QDir::tempPath()) + QDir::separator()
        + QStringLiteral("%1.url").arg(fileName);
}

long shareLinkToQQ(const QString &fileName, const QString &link)
{
    const QString path = qqShortcutPath(fileName);
    const QString shortcut = QStringLiteral("[InternetShortcut]\nURL=") + link;
    // The shortcut has to be on disk before QQ is given its path. It is written in the system's
    // local 8-bit encoding, unlike the UTF-8 of the Foxmail request.
    if (!writeTextFile(path, shortcut.toLocal8Bit()))
        return E_FAIL_RESULT;
    QQSharer sharer;
    return sharer.sendToQQFriend(path);
}

bool startClientProgram(const QString &program, const QString &parameters)
{
    // The structure holds bare pointers, so the verb and the converted path are kept in named
    // variables that outlive the call. A temporary would leave the pointers dangling.
    const std::u16string verb = u"open";
    const QString nativeProgram = QDir::toNativeSeparators(program);
    SHELLEXECUTEINFOW info;
    info.lpVerb = verb.c_str();
    info.lpFile = reinterpret_cast<LPCWSTR>(nativeProgram.utf16());
    // Empty parameters are passed as null, meaning none.
    info.lpParameters
        = parameters.isEmpty() ? nullptr : reinterpret_cast<LPCWSTR>(parameters.utf16());
    info.nShow = SW_SHOW;
    return hux::kunsafe::KShellExecuteExW(&info) != FALSE;
}

QString suiteDownloadAddress()
{
    return readPluginSetting(QStringLiteral("marlo/downloadSiteUrl"), defaultDownloadSite);
}

KShareQQRunnable::KShareQQRunnable(const QString &fileName, const QString &link, WId ownerWindowId)
    : fileName(fileName)
    , link(link)
    , ownerWindowId(ownerWindowId)
{
    // The thread pool deletes the object after run, so it must be created with new and not be
    // touched once it has been queued.
    setAutoDelete(true);
}

void KShareQQRunnable::run()
{
    const QString text = tr("Can not wake up QQ. Please Open [QQ Setting > General Settting > File "
                            "Manager] then check [Add right click menu 'send it to my friend with "
                            "QQ']. Or Open QQ then paste your link yourself.");
    const QString title = tr("Error");
    // Blocks this pool thread until the user closes the box. The window id is the native handle on
    // Windows, which makes the box belong to that window.
    MessageBoxW(reinterpret_cast<HWND>(ownerWindowId), reinterpret_cast<LPCWSTR>(text.utf16()),
        reinterpret_cast<LPCWSTR>(title.utf16()), MB_OK);
}

KShareSendMail2Runnable::KShareSendMail2Runnable(const QString &recipient, const QString &subject,
    const QString &body, const QString &attachmentPath)
    : recipient(recipient)
    , subject(subject)
    , body(body)
    , attachmentPath(attachmentPath)
{
    // As above, the pool owns the object once it is queued. The texts are held as members, so they
    // are still there when run starts later.
    setAutoDelete(true);
}

void KShareSendMail2Runnable::run()
{
    // Checked when the mail is sent, not when it was queued: a file that has gone by then is
    // dropped and the mail goes on with an empty path. The local string must live until the call
    // returns, as the mail structure only points into it.
    const QString attachment = QFileInfo(attachmentPath).isFile() ? attachmentPath : QString();
    MapiMailW mail;
    mail.subject = reinterpret_cast<LPCWSTR>(subject.utf16());
    mail.noteText = reinterpret_cast<LPCWSTR>(body.utf16());
    mail.recipient = reinterpret_cast<LPCWSTR>(recipient.utf16());
    mail.attachmentPath = reinterpret_cast<LPCWSTR>(attachment.utf16());
    MAPISendMailW(nullptr, &mail);
}
