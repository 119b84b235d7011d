#include "hux/kprocess.h"

#include "hux/huxdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace {

QMutex startsLock;
QList<hux::ksafe::KProcess::Start> starts;
std::atomic<hux::ksafe::KProcess::CloudUrlRule> cloudUrlRule { nullptr };

const char *const suiteSchemes[] = { "zeqnubo://", "zeqlink://", "zeqapp://" };
const QLatin1String httpsPrefix("https://");

bool isInFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    return QFileInfo(path).absolutePath() == QDir(folder).absolutePath();
}

bool hasBlankOrControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() <= 0x20 || c.unicode() == 0x7f || c.isSpace()
            || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

// The text between "://" and the first "/", "?" or "#": it must hold the host name alone.
QString rawAuthority(const QString &url)
{
    const int start = httpsPrefix.size();
    int end = url.size();
    for (const QChar stop : { QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#') }) {
        const int found = url.indexOf(stop, start);
        if (found >= 0)
            end = qMin(end, found);
    }
    return url.mid(start, end - start);
}

} // namespace

namespace hux {
namespace ksafe {

bool KProcess::StartDetach(
    const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    {
        QMutexLocker locker(&startsLock);
        starts.append(Start { program, arguments, workingDirectory });
    }
    if (!checkApplicationSafe(program))
        return false;
    return QProcess::startDetached(program, arguments, workingDirectory);
}

bool KProcess::checkApplicationSafe(const QString &program)
{
    if (program.isEmpty())
        return false;
    const QFileInfo file(program);
    const bool ours = isInFolder(program, QCoreApplication::applicationDirPath())
        || isInFolder(program, hux::dirs::frameworks());
    return ours && file.isFile() && file.isExecutable();
}

bool KProcess::checkUrl(const QString &url)
{
    if (url.isEmpty() || hasBlankOrControl(url) || url.contains(QLatin1Char('\\')))
        return false;
    for (const char *scheme : suiteSchemes) {
        if (url.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return url.size() > int(qstrlen(scheme));
    }
    if (!url.startsWith(httpsPrefix, Qt::CaseInsensitive))
        return false;
    const QString authority = rawAuthority(url);
    if (authority.isEmpty() || authority.contains(QLatin1Char('@'))
        || authority.contains(QLatin1Char('%')))
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https")
        || !parsed.userInfo().isEmpty() || parsed.host().isEmpty())
        return false;
    const CloudUrlRule rule = cloudUrlRule.load();
    return rule && rule(parsed);
}

void KProcess::setCloudUrlRule(CloudUrlRule rule)
{
    cloudUrlRule.store(rule);
}

QList<KProcess::Start> KProcess::startsForTest()
{
    QMutexLocker locker(&startsLock);
    return starts;
}

void KProcess::clearStartsForTest()
{
    QMutexLocker locker(&startsLock);
    starts.clear();
}

} // namespace ksafe
} // namespace hux
