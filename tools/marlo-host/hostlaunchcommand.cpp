/*
 * Checks a launcher command line and reduces it to the one text to report as opened.
 * isLaunchCommand looks only at the first character, so read does the real checking: it cuts the
 * arguments into words, branches on the command and, for two page names, has pageAddress decode
 * the argument. A refusal leaves opened empty and puts the reason in error.
 */
#include "hostlaunchcommand.h"

#include <QByteArray>
#include <QUrl>

#include <algorithm>

namespace hostlaunch {
namespace {

const QLatin1String pagePrefix("plugin://");

bool isSwitch(const QString &word, const QLatin1String &prefix)
{
    // The size test refuses a bare prefix: "/:" is no switch, "/:x" is one.
    return word.size() > prefix.size() && word.startsWith(prefix);
}

bool allSwitches(const QStringList &words, const QLatin1String &prefix)
{
    return std::all_of(words.cbegin(), words.cend(),
        [&prefix](const QString &word) { return isSwitch(word, prefix); });
}

bool hasControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

Result refused(const QString &why)
{
    return { QString(), why };
}

// The address of a page that shows one: decoded as the launcher decodes it.
Result pageAddress(const QString &page, const QString &argument)
{
    QString address;
    if (page == QLatin1String("pageBrowser")) {
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            argument.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // One illegal character fails the whole decoding and leaves address empty, which the check
        // below refuses.
        if (decoded)
            address = QString::fromUtf8(*decoded);
    } else if (argument.startsWith(QLatin1String("url="))) {
        address = QUrl::fromPercentEncoding(argument.mid(4).toLatin1());
    }
    // Decoding can bring out a line break, which would split the one-line record of what was
    // opened.
    if (address.isEmpty() || hasControl(address))
        return refused(QStringLiteral("%1 needs an address, not \"%2\"").arg(page, argument));
    return { address, QString() };
}

} // namespace

bool isLaunchCommand(const QStringList &arguments)
{
    return !arguments.isEmpty() && arguments.first().startsWith(QLatin1Char('/'));
}

Result read(const QStringList &arguments)
{
    // Joining first makes a single quoted text equal to the same words given apart; blanks alone
    // leave no words.
    const QStringList words
        = arguments.join(QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return refused(QStringLiteral("an empty launcher command"));
    const QString &command = words.first();
    if (command == QLatin1String("/nubodesk")) {
        // "/nubodesk" alone passes, since all_of holds for an empty list.
        if (!allSwitches(words.mid(1), QLatin1String("/")))
            return refused(QStringLiteral("/nubodesk takes switches only"));
        return { words.join(QLatin1Char(' ')), QString() };
    }
    if (command != QLatin1String("/velmar"))
        return refused(QStringLiteral("not a launcher command: \"%1\"").arg(command));
    if (words.size() < 2 || !words.at(1).startsWith(pagePrefix)
        || !allSwitches(words.mid(2), QLatin1String("/:")))
        return refused(QStringLiteral("/velmar takes a plugin:// page and /: switches"));

    const QString target = words.at(1).mid(pagePrefix.size());
    const QString page = target.section(QLatin1Char('?'), 0, 0);
    // Takes everything after the first "?", so "url=a?b=1" keeps its second one.
    const QString argument = target.section(QLatin1Char('?'), 1);
    if (page.isEmpty())
        return refused(QStringLiteral("/velmar needs a page name"));
    if (page == QLatin1String("pageBrowser") || page == QLatin1String("pageCloudDocs"))
        return pageAddress(page, argument);
    // Other pages go out undecoded, with prefix and argument but without the switches.
    return { words.at(1), QString() };
}

} // namespace hostlaunch
