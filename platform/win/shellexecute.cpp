/*
 * Turns shell calls into entries of the hand-off log; ShellExecuteExW alone also acts, by starting
 * a program. Text fields pass through fromWide(), so a null field is logged as empty text.
 * Parameters are split once, before the start, so the log and the new process get the same
 * argument list.
 */
#include "win/shellexecute.h"

#include "win/commandlinetoargvw.h"
#include "win/handofflog.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>

namespace {

QString fromWide(LPCWSTR text)
{
    return text ? QString::fromUtf16(text) : QString();
}

QStringList splitParameters(const QString &parameters)
{
    QStringList arguments;
    if (parameters.trimmed().isEmpty())
        return arguments;
    // The first token follows the program-name rules, so a placeholder takes its place.
    const QString line = QStringLiteral("x ") + parameters;
    int count = 0;
    LPWSTR *tokens = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(line.utf16()), &count);
    if (!tokens)
        return arguments;
    // Starts at 1 to drop the placeholder: `/a "b c"` parses as x, /a and b c, which gives two
    // arguments.
    for (int i = 1; i < count; ++i)
        arguments << QString::fromUtf16(tokens[i]);
    // One LocalFree releases the array; the tokens have been copied into QStrings by then.
    LocalFree(tokens);
    return arguments;
}

} // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW *info)
{
    if (!info)
        return FALSE;
    const QString file = fromWide(info->lpFile);
    const QStringList arguments = splitParameters(fromWide(info->lpParameters));
    const QFileInfo program(file);
    bool started = false;
    // A folder, a missing file or a file without execute permission is not started, but the
    // request is still logged, with started false.
    if (program.isFile() && program.isExecutable())
        started = QProcess::startDetached(file, arguments, fromWide(info->lpDirectory));
    win::appendHandoff(QJsonObject { { QStringLiteral("call"), QStringLiteral("ShellExecuteExW") },
        { QStringLiteral("verb"), fromWide(info->lpVerb) }, { QStringLiteral("file"), file },
        { QStringLiteral("parameters"), fromWide(info->lpParameters) },
        { QStringLiteral("arguments"), QJsonArray::fromStringList(arguments) },
        { QStringLiteral("show"), info->nShow }, { QStringLiteral("started"), started } });
    return started ? TRUE : FALSE;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    win::appendHandoff(QJsonObject { { QStringLiteral("call"), QStringLiteral("MessageBoxW") },
        { QStringLiteral("owner"), QString::number(reinterpret_cast<quintptr>(owner)) },
        { QStringLiteral("text"), fromWide(text) },
        { QStringLiteral("caption"), fromWide(caption) }, { QStringLiteral("type"), int(type) } });
    return IDOK;
}

unsigned long MAPISendMailW(HWND, const MapiMailW *mail)
{
    // A null mail returns 1, which differs from SUCCESS_SUCCESS, and leaves no record.
    if (!mail)
        return 1;
    win::appendHandoff(QJsonObject { { QStringLiteral("call"), QStringLiteral("MAPISendMail") },
        { QStringLiteral("subject"), fromWide(mail->subject) },
        { QStringLiteral("body"), fromWide(mail->noteText) },
        { QStringLiteral("recipient"), fromWide(mail->recipient) },
        { QStringLiteral("attachment"), fromWide(mail->attachmentPath) } });
    return SUCCESS_SUCCESS;
}
