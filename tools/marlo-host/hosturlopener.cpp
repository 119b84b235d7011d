/*
 * While a HostUrlOpener lives, QDesktopServices hands it the addresses of the listed schemes;
 * openUrl encodes each one and passes it to record, which masks, logs and prints it.
 */
#include "hosturlopener.h"

#include "win/hosthome.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {

const char *const openedSchemes[] = { "http", "https", "zeqnubo", "zeqlink", "zeqapp" };

// The "token" parameter of a suite link: the installation's launch token, a secret.
const QRegularExpression launchToken(
    QStringLiteral("^(zeq(?:nubo|link|app):/*(?:[^#]*&)?token=)[^&#/]*"),
    QRegularExpression::CaseInsensitiveOption);

} // namespace

HostUrlOpener::HostUrlOpener()
{
    // Qt finds the slot by this name at run time, so renaming openUrl means changing the string
    // too.
    for (const char *scheme : openedSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "openUrl");
}

HostUrlOpener::~HostUrlOpener()
{
    for (const char *scheme : openedSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void HostUrlOpener::openUrl(const QUrl &url)
{
    record(url.toString(QUrl::FullyEncoded));
}

void HostUrlOpener::record(const QString &opened)
{
    QString text = opened;
    // "\\1" puts back the text up to "token=", so only the value is replaced.
    text.replace(launchToken, QStringLiteral("\\1<hidden>"));
    const QString logPath = win::hostHomeFile(QStringLiteral("logs/opened-urls.log"));
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    QFile log(logPath);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(text.toUtf8() + '\n');
    QTextStream(stdout) << "opened " << text << Qt::endl;
}
