#pragma once

#include <QObject>
#include <QRunnable>
#include <QString>
#include <QWidget>

#include <string>

// The outside programs a share link can be handed to (QQ or TIM, DingTalk, WeChat Work,
// Foxmail): found through the registry, started through the host runtime's shell call.

bool findQQExe(QString *path);
bool findTimExe(QString *path);
bool findDingTalkExe(QString *path);
bool findWeChatWorkExe(QString *path);
bool findFoxmailExe(QString *path);
bool isFoxmailDefaultMailClient();

// "QQ" (case-sensitive) together with "friend" or the character for friend (any case).
[[nodiscard]] bool isQQFriendMenuText(const QString &text);
[[nodiscard]] bool isQQFriendMenuText(const std::string &text);
[[nodiscard]] bool isQQFriendMenuText(const std::wstring &text);

// The text of Foxmail's mail request file: the template filled in one step, the attachment
// block only for an attachment that exists.
[[nodiscard]] QString foxmailRequestText(const QString &recipient, const QString &subject,
    const QString &body, const QString &attachmentName, const QString &attachmentPath);
// Writes "FMMapi.xml" into the temporary folder and starts Foxmail with it; false when Foxmail
// is not found, the file cannot be written or the start failed.
bool sendByFoxmail(const QString &recipient, const QString &subject, const QString &body,
    const QString &attachmentName, const QString &attachmentPath);

// Writes the Internet shortcut "<fileName>.url" to the link into the temporary folder and hands
// it to QQ's send-to-friend command; negative when that failed.
long shareLinkToQQ(const QString &fileName, const QString &link);
// The path of that shortcut.
QString qqShortcutPath(const QString &fileName);

// Starts the program through the host runtime's shell call (verb "open", shown).
bool startClientProgram(const QString &program, const QString &parameters);

// The suite's download web site named at the end of a shared mail (plugin setting
// "marlo/downloadSiteUrl").
QString suiteDownloadAddress();

// Shows, on a pool thread, the box that tells the user QQ could not be reached.
class KShareQQRunnable : public QObject, public QRunnable
{
    Q_OBJECT
public:
    KShareQQRunnable(const QString &fileName, const QString &link, WId ownerWindowId);
    void run() override;

private:
    QString fileName;
    QString link;
    WId ownerWindowId = 0;
};

// Hands a mail to the system's mail client on a pool thread.
class KShareSendMail2Runnable : public QObject, public QRunnable
{
    Q_OBJECT
public:
    KShareSendMail2Runnable(const QString &recipient, const QString &subject, const QString &body,
        const QString &attachmentPath);
    void run() override;

private:
    QString recipient;
    QString subject;
    QString body;
    QString attachmentPath;
};
