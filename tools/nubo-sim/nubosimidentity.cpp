/*
 * Answers thumbnail requests by painting a plain coloured PNG for each user into the host home and
 * replying with its path, and turns the verification address into a page on disk. The request
 * handler and the login event both build their entries with the same helper, so within a run a
 * user gets the same file and colour by either route. Nothing is fetched from the network: a
 * picture's address is only carried along beside the local path. No state is kept between calls
 * except the files themselves.
 */
#include "nubosimidentity.h"
#include "nubosimmodel.h"

#include "hux/huxdirs.h"
#include "nuboipc/nuboipcrecords.h"
#include "nuboipc/nuboipcthrift.h"
#include "win/hosthome.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QUrl>

#include "nubo_types.h"

namespace nubosimidentity {

namespace {

const int thumbnailSidePx = 32;
const QString verificationPath = QStringLiteral("/v1/realname");
const QString verificationPage
    = QStringLiteral("mui/default/res/usersecurecenter/identityverify.html");

// One picture per user, its colour drawn from the id; the id names the file only when it is
// plain, so that no id can point the file elsewhere.
QString writeThumbnail(const QString &userId)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    // Any other id is named by the hex of its UTF-8 bytes, cut to 64 digits, which is the first 32
    // bytes: "a/b" becomes "612f62".
    const QString name = plain.match(userId).hasMatch()
        ? userId
        : QString::fromLatin1(userId.toUtf8().toHex().left(64));
    const QString folder = win::hostHomeFile(QStringLiteral("nubo-cache/thumbnails"));
    // mkpath also succeeds when the folder already exists. On failure the empty path ends up in
    // the item's localPath, and the rest of the item is still sent.
    if (!QDir().mkpath(folder))
        return QString();
    QImage image(thumbnailSidePx, thumbnailSidePx, QImage::Format_RGB32);
    // The remainder gives a hue from 0 to 359, the range fromHsv takes. Saturation and value are
    // fixed, so users differ in hue alone. A new QImage holds uninitialised pixels, so the fill
    // must come before the save.
    image.fill(QColor::fromHsv(int(qHash(userId) % 360), 120, 220));
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return image.save(path, "PNG") ? path : QString();
}

UserThumbnailItem thumbnailItem(const std::string &userId, const std::string &url)
{
    UserThumbnailItem item;
    item.userId = userId;
    item.url = url;
    item.localPath = writeThumbnail(QString::fromStdString(userId)).toStdString();
    return item;
}

} // namespace

bool answerTyped(const QString &method, const QString &structName, const QByteArray &payload,
    QByteArray *record, QString *note)
{
    // Both names have to match. Otherwise record and note stay untouched and the caller can offer
    // the request elsewhere.
    if (method != QLatin1String("getUserThumbnail")
        || structName != QLatin1String("GetUserThumbnailArg"))
        return false;
    orvix::nubo::GetUserThumbnailArg arg;
    GetUserThumbnailResult result;
    // A bad argument is still answered: the record goes out with code 1 and the method returns
    // true.
    if (!nuboipc::fromBytes(payload, &arg)) {
        result.code = 1;
        *note = QStringLiteral("undecodable argument");
    }
    QStringList users;
    for (const orvix::nubo::GetUserThumbnailArgEntry &entry : arg.thumbnailItems) {
        result.items.push_back(thumbnailItem(entry.userId, entry.url));
        users << QString::fromStdString(entry.userId);
    }
    // Written only while the note is empty, so that the decoding failure set above is kept.
    if (note->isEmpty())
        *note = QStringLiteral("thumbnails of %1").arg(users.join(QLatin1Char(',')));
    *record = nuboipc::toBytes(result);
    return true;
}

QByteArray loginThumbnailEvent(const NuboSimModel &model)
{
    // A user without an avatar gets an address made from the id, so the url field is filled in
    // both cases.
    const QString url = model.user.avatar.isEmpty()
        ? QStringLiteral("https://cloud.example/avatar/%1").arg(model.user.id)
        : model.user.avatar;
    NotifyUserThumbnailArg arg;
    arg.items.push_back(thumbnailItem(model.user.id.toStdString(), url.toStdString()));
    return nuboipc::toBytes(arg);
}

QString redirectUrl(const QString &address)
{
    const QUrl asked(address);
    // Only the path is compared, so the scheme, host and query of the asked address play no part
    // in the choice.
    if (asked.path() != verificationPath)
        return address;
    QUrl page = QUrl::fromLocalFile(QDir(hux::dirs::frameworks()).filePath(verificationPage));
    // The query is taken and set in encoded form, so an escaped separator stays part of its value:
    // "?from=a%26b" arrives on the page as "?from=a%26b" and does not split into two parameters.
    page.setQuery(asked.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return page.toString(QUrl::FullyEncoded);
}

} // namespace nubosimidentity
