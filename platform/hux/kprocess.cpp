/*
 * Decides which programs may be started and which addresses may be opened. StartDetach records
 * each request, then starts the program only if checkApplicationSafe accepts it. checkUrl takes
 * two paths: suite links are judged by their parameters in isSuiteLink, and https addresses by
 * their host part and then by a rule that setCloudUrlRule installs. The list of starts is shared
 * behind a mutex, and the rule is an atomic pointer.
 */
#include "hux/kprocess.h"

#include "hux/huxdirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {

QMutex startsLock;
QList<hux::ksafe::KProcess::Start> starts;
// While this is null, checkUrl refuses every https address.
std::atomic<hux::ksafe::KProcess::CloudUrlRule> cloudUrlRule { nullptr };

const char *const suiteSchemes[] = { "zeqnubo://", "zeqlink://", "zeqapp://" };
const QLatin1String httpsPrefix("https://");

bool isInFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // Only the immediate parent folder counts, so a program in a subfolder of the given folder
    // does not match.
    return QFileInfo(path).absolutePath() == QDir(folder).absolutePath();
}

bool hasBlankOrControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        // Besides ASCII blanks and controls, this catches Unicode spaces and invisible format
        // characters such as the zero-width joiner.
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
    // The caller must have checked the prefix, which is 8 characters long. If the first stop
    // character is at index 20, characters 8 to 19 are returned; with no stop character, the whole
    // remainder is.
    return url.mid(start, end - start);
}

const int httpsDefaultPort = 443;

// Value characters once percent-encoding is undone: a plain value has no slash, backslash or
// "@", so it cannot carry an address of its own; a Base64 value has no ":" for a scheme.
const QLatin1String plainValueCharacters(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._~:|,+= -");
const QLatin1String base64ValueCharacters(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=_-");
const QLatin1String nameCharacters(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
const QLatin1String fragmentCharacters(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._~/-");

const char *const base64Parameters[] = { "cmd", "ext", "cert_token", "iv" };
// The parameters of each launcher link type that the add-on opens.
const char *const launchParameters[] = { "type", "cmd", "token", "ext", "expire_time", "cert_token",
    "cert_type", "iv", "business_from" };
const char *const websiteParameters[] = { "type", "jsStr", "business_from" };

bool onlyCharacters(const QString &text, QLatin1String allowed)
{
    return std::all_of(
        text.cbegin(), text.cend(), [allowed](QChar c) { return allowed.contains(c); });
}

template <size_t count> bool isOneOf(const QString &name, const char *const (&names)[count])
{
    return std::any_of(std::begin(names), std::end(names), [&name](const char *known) {
        return name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
    });
}

bool isAsciiDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// False for a broken escape, or for a character that the parameter may not hold, escaped or not.
bool isParameterValue(const QString &name, const QString &value)
{
    // The raw text must be digits, so an empty value or a percent-escaped digit is refused.
    if (name.compare(QLatin1String("expire_time"), Qt::CaseInsensitive) == 0)
        return isAsciiDigits(value);
    const QLatin1String allowed
        = isOneOf(name, base64Parameters) ? base64ValueCharacters : plainValueCharacters;
    const QLatin1String hexDigits("0123456789abcdefABCDEF");
    QString decoded;
    // Escapes are undone once and the result is checked. "a%2Fb" becomes "a/b", which passes for
    // "cmd" but not for a plain parameter. "%252F" becomes "%2F" and is refused everywhere, as
    // neither set holds "%".
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i) != QLatin1Char('%')) {
            decoded += value.at(i);
            continue;
        }
        const QString escape = value.mid(i + 1, 2);
        if (escape.size() != 2 || !onlyCharacters(escape, hexDigits))
            return false;
        decoded += QChar(escape.toInt(nullptr, 16));
        // Together with the loop's own step this moves past all three characters of the escape.
        i += 2;
    }
    return onlyCharacters(decoded, allowed);
}

// A suite link as the add-on opens it: the scheme with "//" (or its "////" form), then
// "name=value" parameters joined by "&", each name once, an optional trailing "/" and an
// optional fragment. A launcher link ("zeqnubo") is of a type the add-on opens, with that type's
// parameters only.
bool isSuiteLink(const QString &url)
{
    const int colon = url.indexOf(QLatin1Char(':'));
    const QString scheme = url.left(colon).toLower();
    QString rest = url.mid(colon + 1);
    // The longer form must be tested first, as it also starts with "//"; otherwise two slashes
    // would be left in front of the first name and the link refused.
    if (rest.startsWith(QLatin1String("////")))
        rest.remove(0, 4);
    else if (rest.startsWith(QLatin1String("//")))
        rest.remove(0, 2);
    else
        return false;
    // The fragment is cut before the trailing slash is looked for, so "a=1/#p" is reduced to
    // "a=1".
    const int hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        const QString fragment = rest.mid(hash + 1);
        if (!onlyCharacters(fragment, fragmentCharacters) || fragment.contains(QLatin1String("//")))
            return false;
        rest.truncate(hash);
    }
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    if (rest.isEmpty())
        return false;

    QMap<QString, QString> parameters;
    // Empty parts are kept by the split, so a doubled or trailing "&" makes the link fail.
    for (const QString &part : rest.split(QLatin1Char('&'))) {
        const int equals = part.indexOf(QLatin1Char('='));
        const QString name = part.left(equals);
        const QString value = part.mid(equals + 1);
        // A value of -1 means no "=" and 0 an empty name. Only the first "=" separates, so Base64
        // padding stays in the value. Names are compared in lower case, so "Type" and "type" count
        // as duplicates.
        if (equals <= 0 || !onlyCharacters(name, nameCharacters)
            || parameters.contains(name.toLower()) || !isParameterValue(name, value))
            return false;
        parameters.insert(name.toLower(), value);
    }
    if (scheme != QLatin1String("zeqnubo"))
        return true;

    const QString type = parameters.value(QStringLiteral("type"));
    // Takes the table as a generic argument because the two tables differ in length, which isOneOf
    // deduces from the array type.
    const auto onlyFrom = [&parameters](const auto &names) {
        const QStringList given = parameters.keys();
        return std::all_of(given.cbegin(), given.cend(),
            [&names](const QString &name) { return isOneOf(name, names); });
    };
    // The type is compared as written, without undoing escapes, so an escaped spelling matches
    // neither type and the link is refused.
    if (type.compare(QLatin1String("zeqlaunch"), Qt::CaseInsensitive) == 0)
        return !parameters.value(QStringLiteral("cmd")).isEmpty() && onlyFrom(launchParameters);
    if (type.compare(QLatin1String("openWebsite"), Qt::CaseInsensitive) == 0)
        return !parameters.value(QStringLiteral("jsstr")).isEmpty() && onlyFrom(websiteParameters);
    return false;
}

} // namespace

namespace hux {
namespace ksafe {

bool KProcess::StartDetach(
    const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    {
        // The request is recorded before the check, so refused starts are listed too. The inner
        // block releases the mutex before the process is started.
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
    // The folder alone is not enough: the path must name an existing file that can be executed.
    return ours && file.isFile() && file.isExecutable();
}

bool KProcess::checkUrl(const QString &url)
{
    if (url.isEmpty() || hasBlankOrControl(url) || url.contains(QLatin1Char('\\')))
        return false;
    for (const char *scheme : suiteSchemes) {
        // A matching suite scheme settles the answer here; such a link never reaches the https
        // checks or the cloud rule.
        if (url.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return isSuiteLink(url);
    }
    if (!url.startsWith(httpsPrefix, Qt::CaseInsensitive))
        return false;
    // The raw text is examined because parsing can hide details: an empty user name before "@"
    // leaves userInfo() empty, and escapes in a host are decoded.
    const QString authority = rawAuthority(url);
    if (authority.isEmpty() || authority.contains(QLatin1Char('@'))
        || authority.contains(QLatin1Char('%')))
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https")
        || !parsed.userInfo().isEmpty() || parsed.host().isEmpty())
        return false;
    // QUrl reports -1 when no port is given, so a missing port and 443 pass while 8443 fails.
    if (parsed.port() != -1 && parsed.port() != httpsDefaultPort)
        return false;
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces the rule in between.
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
