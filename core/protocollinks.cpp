/*
 * Recognises the application's own link schemes, reads and adds link parameters, and opens links.
 * The two append functions work on a whole command line: they find the first word that is such a
 * link, change it and join the words again. A launch link gets a token made by hashing its command
 * and encrypting the hash with a configured key. Both depend on one switch that is read once per
 * process.
 */
#include "core/protocollinks.h"

#include "core/corelog.h"
#include "hux/kcc.h"
#include "hux/kprocess.h"
#include "zeqlite/kaesencrypt.h"
#include "zeqlite/kxloggerlite.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

#include <mutex>

namespace {

const int signingKeyBytes = 16;
const int initVectorBytes = 16;

const char certTokenSwitchKey[] = "orvixoffice/plugins/cloudModule/check_zeqnubo_certtoken_enable";
const char signingKeyKey[] = "zeqnubo/ZeqProtocolLocalKey";

const QLatin1String schemes[] = {
    QLatin1String("zeqnubo://"),
    QLatin1String("zeqlink://"),
    QLatin1String("zeqapp://"),
};

const QLatin1String fourSlashes(":////");
const QLatin1String twoSlashes("://");

// Where parameters go into a link word: at its fragment, else before a trailing "/", else at
// its end, so that the receiver reads them among the link's own parameters.
QString insertIntoLink(const QString &link, const QString &parameters)
{
    QString result = link;
    const int fragment = result.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        result.insert(fragment, parameters);
    else if (result.endsWith(QLatin1Char('/')))
        result.insert(result.size() - 1, parameters);
    else
        result.append(parameters);
    return result;
}

QString percentEncoded(const QByteArray &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(text)));
}

// Later links in the same command line are left as they are.
int firstLinkWord(const QStringList &words)
{
    for (int i = 0; i < words.size(); ++i) {
        if (isAppProtocolLink(words.at(i)))
            return i;
    }
    return -1;
}

} // namespace

bool isAppProtocolLink(const QString &text)
{
    for (const QLatin1String &scheme : schemes) {
        if (text.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString stripProtocolScheme(const QString &link)
{
    QString result = link;
    result.replace(fourSlashes, twoSlashes);
    for (const QLatin1String &scheme : schemes) {
        if (result.startsWith(scheme, Qt::CaseInsensitive))
            return result.mid(scheme.size());
    }
    return result;
}

// Splits the part after the scheme at "&" and returns the first match. Names are compared without
// regard to case, and the value comes back as written, without percent-decoding. An absent
// parameter and an empty one both give an empty text.
QString getProtocolLinkParam(const QString &link, const QString &name)
{
    if (name.isEmpty())
        return QString();
    QString rest = stripProtocolScheme(link);
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    // The "=" belongs to the prefix so that "type" does not match a parameter named "type2".
    const QString prefix = name + QLatin1Char('=');
    for (const QString &part : rest.split(QLatin1Char('&'))) {
        if (part.startsWith(prefix, Qt::CaseInsensitive))
            return part.mid(prefix.size());
    }
    return QString();
}

bool isCertTokenCheckEnabled()
{
    // The switch is on when the setting is missing. A change of the setting takes effect in the
    // next process.
    static const bool enabled
        = hux::kcc::flushRead(QLatin1String(certTokenSwitchKey), true).toBool();
    return enabled;
}

QString appendBusinessFrom(const QString &commandLine, const QString &tag)
{
    // A tag anywhere in the command line stops a second one, so repeated calls add nothing.
    if (!isCertTokenCheckEnabled() || commandLine.contains(QLatin1String("business_from=")))
        return commandLine;
    // Splitting at single blanks keeps the empty words between double blanks, so joining restores
    // the spacing exactly.
    QStringList words = commandLine.split(QLatin1Char(' '));
    const int index = firstLinkWord(words);
    if (index < 0)
        return commandLine;
    words[index] = insertIntoLink(words.at(index), QStringLiteral("&business_from=%1").arg(tag));
    return words.join(QLatin1Char(' '));
}

// Returns the encrypted Base64 text of the SHA-256 digest, or an empty text without a command or a
// usable key. The extra text is signed behind the command, as in "run&1700000000", so whoever
// checks the token has to rebuild exactly that text.
QString makeCertToken(const QString &command, const QString &extra, const QByteArray &initVector)
{
    if (command.isEmpty())
        return QString();
    QString signedText = command;
    if (!extra.isEmpty())
        signedText += QLatin1Char('&') + extra;
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(signedText.toUtf8(), QCryptographicHash::Sha256).toBase64());

    // A key that is not configured ends here without a log entry, unlike one of the wrong length
    // below.
    const QString keyText = hux::kcc::flushRead(QLatin1String(signingKeyKey), QString()).toString();
    if (keyText.isEmpty())
        return QString();
    const QByteArray key = QByteArray::fromBase64(keyText.toLatin1());
    // The length is checked after Base64 decoding: 16 bytes are 24 characters in the setting.
    if (key.size() != signingKeyBytes) {
        // Said once: every launch link of the process goes unsigned for the same reason.
        static std::once_flag told;
        std::call_once(told, [] {
            KxLoggerLite::writeError(core::logTag,
                QStringLiteral("makeCertToken: the signing key is not %1 bytes long; launch links "
                               "go unsigned")
                    .arg(signingKeyBytes));
        });
        return QString();
    }
    return KAesEncrypt::aesEncryptCBCMode(key, initVector, digest);
}

QString appendCertToken(const QString &commandLine, qint64 expireTime)
{
    if (!isCertTokenCheckEnabled() || commandLine.contains(QLatin1String("cert_token=")))
        return commandLine;
    QStringList words = commandLine.split(QLatin1Char(' '));
    const int index = firstLinkWord(words);
    if (index < 0)
        return commandLine;
    // Only links whose type is "zeqlaunch" are signed. The cut at "#" below also works without a
    // fragment: indexOf then gives -1, and left(-1) returns the whole link.
    const QString link = words.at(index);
    if (getProtocolLinkParam(link, QStringLiteral("type"))
            .compare(QLatin1String("zeqlaunch"), Qt::CaseInsensitive)
        != 0)
        return commandLine;

    // The command is read as the receiver reads it: without the fragment the link may carry.
    const QString command
        = getProtocolLinkParam(link.left(link.indexOf(QLatin1Char('#'))), QStringLiteral("cmd"));
    QString parameters;
    QString extra;
    // The same digits go into the link and into the signed text, which ties the expiry time to the
    // token. The time is added even when no token can be made; zero or less adds none.
    if (expireTime > 0) {
        extra = QString::number(expireTime);
        parameters += QStringLiteral("&expire_time=%1").arg(extra);
    }
    // CBC decryption needs the same vector again, so it travels in the link as "iv" next to the
    // token.
    const QByteArray initVector = KAesEncrypt::generateAesKey(initVectorBytes);
    const QString token = makeCertToken(command, extra, initVector);
    if (!token.isEmpty()) {
        // Base64's "+", "/" and "=" would be read as a blank, a path and a parameter break.
        parameters += QStringLiteral("&cert_token=%1").arg(percentEncoded(token.toLatin1()));
        parameters += QStringLiteral("&cert_type=local");
        parameters += QStringLiteral("&iv=%1").arg(percentEncoded(initVector.toBase64()));
    }
    words[index] = insertIntoLink(link, parameters);
    return words.join(QLatin1Char(' '));
}

bool openProtocolLink(const QString &link, const QString &tag)
{
    // A caller has to say where the link comes from; without a tag nothing is opened.
    if (tag.isEmpty())
        return false;
    const QString tagged = appendBusinessFrom(link, tag);
    if (!hux::ksafe::KProcess::checkUrl(tagged))
        return false;
    // The application's own links may carry parameters right after the scheme and are exempt from
    // needing a host. Other addresses, such as local files, are turned away for lack of one.
    if (!isAppProtocolLink(tagged) && QUrl(tagged).host(QUrl::FullyDecoded).isEmpty())
        return false;
    // An address that does not parse cannot be opened; a handler of the host would take it.
    const auto open = [](const QString &address) {
        const QUrl url(address);
        return url.isValid() && QDesktopServices::openUrl(url);
    };
    if (open(tagged))
        return true;
    if (tagged.contains(fourSlashes))
        return false;
    QString retried = tagged;
    retried.replace(twoSlashes, fourSlashes);
    return open(retried);
}
