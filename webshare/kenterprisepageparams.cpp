/*
 * Builds two texts from handed-on values without keeping any state: the address of an enterprise
 * page and the launch link of the enterprise edition.
 */
#include "webshare/kenterprisepageparams.h"

#include "core/pageurls.h"
#include "core/settingsreaders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

namespace {

const QString launchTokenSetting = QStringLiteral("EnterpriseLaunchToken");

QString base64WithoutFill(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::OmitTrailingEquals));
}

} // namespace

QString KEnterprisePageParams::value(const QVariantMap &params, const QString &key)
{
    return key.isEmpty() ? QString() : params.value(key).toString();
}

QString KEnterprisePageParams::pageUrl(const QVariantMap &params)
{
    QStringList items;
    // The map is sorted by key, so title "A B" and id "7" give "?id=7&title=A%20B". Both parts go
    // into one arg call, which keeps the "%20" of a value from being read as a place marker.
    for (auto entry = params.cbegin(); entry != params.cend(); ++entry)
        items << QStringLiteral("%1=%2").arg(
            entry.key(), QString::fromLatin1(QUrl::toPercentEncoding(entry.value().toString())));
    const QString query = items.join(QLatin1Char('&'));
    // With no values the "?" is dropped too.
    return sharePageUrl(SharePageCommonContainer)
        + QStringLiteral("%1#/page_container")
              .arg(query.isEmpty() ? QString() : QStringLiteral("?%1").arg(query));
}

QString KEnterprisePageParams::launchLink(const QString &enterpriseId, const QString &groupId)
{
    // The installation's launch token; it is never logged.
    const QString token = readCommonSetting(launchTokenSetting, QVariant());
    if (token.isEmpty())
        return QString();
    // Base64 is applied twice: to the action here, then to the whole command that holds it.
    const QString command = QStringLiteral("/velmar plugin://pageStartPage?")
        + base64WithoutFill(QByteArrayLiteral(R"({"action":"locateCloudCompany"})"));
    QString link = QStringLiteral("zeqnubo://type=zeqlaunch&cmd=")
        + base64WithoutFill(command.toUtf8()) + QStringLiteral("&token=") + token;
    // Without an enterprise id a group id is left out as well.
    if (!enterpriseId.isEmpty()) {
        const QJsonObject ids { { QStringLiteral("enterpriseId"), enterpriseId },
            { QStringLiteral("groupId"), groupId } };
        link += QStringLiteral("&ext=%1").arg(
            QString::fromLatin1(QJsonDocument(ids).toJson(QJsonDocument::Compact).toBase64()));
    }
    return link;
}
