/*
 * Turns user actions in the share dialogs into telemetry events over two separate routes.
 * File-share methods build a positional list of texts that passes through sendFileShareEvent() and
 * sendShareEvent() to the base class's sendEvent(); folder methods build named fields for
 * postFolderEvent(). Both routes share clickText: a click stores it, a mask event clears it, and
 * the file-share close event falls back on it. Because file-share values are identified by
 * position, their order is part of the format.
 */
#include "services/telemetry/ksharefiledlginfocollector.h"

#include "core/settingsreaders.h"
#include "hux/huxruntime.h"
#include "services/telemetry/kinfocollecthosts.h"
#include "services/telemetry/telemetrylog.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kxloggerlite.h"

#include <QFileInfo>

namespace {

const QString shareAction = QStringLiteral("share_file");
const QString cloudUploadAction = QStringLiteral("orvixcloud_upload");
const QString shareEventPath = QStringLiteral("/orvixv6internet/infos.ads");
const int folderEventProbability = 1;

QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

// Takes what follows the last dot of the file name alone, so dots in folder names do not count:
// "/a.b/report.tar.gz" gives "gz", while "README" and "notes." give an empty text. Case is kept.
QString suffixOf(const QString &filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString sizeOf(const QString &filePath)
{
    // An empty path, a folder or a missing file is reported as "0", so the value keeps its place
    // in the record.
    const QFileInfo file(filePath);
    return QString::number(!filePath.isEmpty() && file.isFile() ? file.size() : qint64(0));
}

// The device GUID without its braces and dashes; letters keep their case.
QString strippedGuid()
{
    // Each brace is tested on its own, so a GUID without braces passes through as well:
    // "{1A2b-3C4d}" and "1A2b-3C4d" both become "1A2b3C4d".
    QString guid = deviceGuid();
    if (guid.startsWith(QLatin1Char('{')))
        guid.remove(0, 1);
    if (guid.endsWith(QLatin1Char('}')))
        guid.chop(1);
    guid.remove(QLatin1Char('-'));
    return guid;
}

} // namespace

KShareFileDlgInfoCollector::KShareFileDlgInfoCollector(KCollectInfoControl *infoControl)
    : KInfoCollectorImpl(infoControl)
{
    collectionUrl = KInfoCollectHosts::collectionUrl(
        QStringLiteral("dynamic"), QStringLiteral("/revozuviro/infos.ads"));
    module = QStringLiteral("/orvix/revozuviro/info");
}

KShareFileDlgInfoCollector::~KShareFileDlgInfoCollector() = default;

QString KShareFileDlgInfoCollector::shareEventUrl()
{
    // Asked for anew at each event rather than stored, and separate from the collectionUrl set in
    // the constructor, which belongs to the "dynamic" host.
    return KInfoCollectHosts::collectionUrl(QStringLiteral("share"), shareEventPath);
}

void KShareFileDlgInfoCollector::sendShareEvent(const QString &action, const QString &userId,
    const QString &eventName, const QStringList &fields, const QString &baseUrl)
{
    // Without a share host the event would fall back to another collector's URL.
    if (baseUrl.isEmpty()) {
        KxLoggerLite::writeInfo(
            telemetryLogTag, QStringLiteral("%1 dropped: no collection host").arg(eventName));
        return;
    }
    // An empty id and "0" both count as not signed in; the device UUID then takes the user's
    // place, so the second value still identifies a source.
    const bool anonymous = userId.isEmpty() || userId == QLatin1String("0");
    QStringList values;
    // Five head values come first, so the first entry of fields is the sixth value of the record.
    // Adding or removing a head value shifts every field after it.
    values << strippedGuid() << (anonymous ? deviceUuid() : userId) << productVersion()
           << hux::product::distribNumber() << eventName << fields;
    sendEvent(action, values, false, false, baseUrl, false);
}

void KShareFileDlgInfoCollector::sendFileShareEvent(
    const QString &userId, const QString &eventName, const QStringList &fields)
{
    sendShareEvent(shareAction, userId, eventName, fields, shareEventUrl());
}

void KShareFileDlgInfoCollector::sendLinkSetInfo(const QString &userId, const QStringList &fields)
{
    sendFileShareEvent(userId, QStringLiteral("newshare_linkset"), fields);
}

void KShareFileDlgInfoCollector::sendClickInfo(const QString &userId, const QString &entry,
    bool flag, int number, const QString &text, const QString &filePath)
{
    // Remembered before sending, so the close event can use the text even when this event is
    // dropped for want of a host.
    clickText = text;
    sendFileShareEvent(userId, QStringLiteral("newshare_click"),
        { entry, flagText(flag), QString::number(number), text, suffixOf(filePath) });
}

void KShareFileDlgInfoCollector::sendCloseInfo(const QString &userId, const QString &entry,
    bool flag, int number, const QString &filePath, const QString &text)
{
    // The caller's text wins; an empty one is replaced by the last click's. After a click on
    // "copy", closing with an empty text reports "copy". The stored text is not cleared here, so a
    // second close would report it again.
    sendFileShareEvent(userId, QStringLiteral("newshare_close"),
        { entry, flagText(flag), QString::number(number), text.isEmpty() ? clickText : text,
            suffixOf(filePath) });
}

void KShareFileDlgInfoCollector::sendMaskInfo(
    const QString &userId, const QString &entry, bool flagA, bool flagB, const QString &filePath)
{
    // A new mask starts without a click, so a close that follows directly does not report a click
    // from before it.
    clickText.clear();
    sendFileShareEvent(userId, QStringLiteral("newshare_mask"),
        { entry, flagText(flagA), flagText(flagB), suffixOf(filePath), sizeOf(filePath) });
}

void KShareFileDlgInfoCollector::sendShowInfo(const QString &userId, const QString &entry,
    bool flag, int number, const QString &text1, const QString &text2, const QString &text3,
    const QString &filePath)
{
    // The texts are not sent in parameter order: text3 goes before text2, so "a", "b", "c" arrive
    // as "a", "c", "b".
    sendFileShareEvent(userId, QStringLiteral("newshare_show"),
        { entry, flagText(flag), QString::number(number), text1, text3, text2,
            suffixOf(filePath) });
}

void KShareFileDlgInfoCollector::sendMakeLinkInfo(const QString &userId, const QString &entry,
    bool flagA, bool flagB, const QString &text, const QString &filePath)
{
    sendFileShareEvent(userId, QStringLiteral("newshare_makelink"),
        { entry, flagText(flagA), flagText(flagB), text, suffixOf(filePath) });
}

void KShareFileDlgInfoCollector::sendUploadInfo(const QString &userId, const QString &entry,
    bool flagA, bool flagB, const QString &text, const QString &filePath)
{
    // Has the same first five fields as the make-link event, with the file size added as a sixth.
    sendFileShareEvent(userId, QStringLiteral("newshare_upload"),
        { entry, flagText(flagA), flagText(flagB), text, suffixOf(filePath), sizeOf(filePath) });
}

void KShareFileDlgInfoCollector::sendIdentityInfo(
    const QString &userId, const QString &entry, bool finished, int number)
{
    sendFileShareEvent(userId, QStringLiteral("newshare_identity"),
        { entry, flagText(finished), QString::number(number) });
}

void KShareFileDlgInfoCollector::sendCloudUploadInfo(const QString &userId)
{
    // This record has a head of its own and bypasses sendShareEvent(), so it has to test for a
    // missing host itself.
    const QString url = shareEventUrl();
    if (url.isEmpty()) {
        KxLoggerLite::writeInfo(telemetryLogTag,
            QStringLiteral("%1 dropped: no collection host").arg(cloudUploadAction));
        return;
    }
    // The first value joins three device ids with "|". Unlike in sendShareEvent(), the user id
    // goes out as given, even when empty or "0". The closing empty text holds the last position
    // open.
    const QStringList values {
        QStringLiteral("%1|%2|%3").arg(strippedGuid(), deviceHdid(), deviceUuid()), userId,
        productVersion(), hux::product::distribNumber(), QStringLiteral("share"), QString()
    };
    sendEvent(cloudUploadAction, values, false, false, url, false);
}

void KShareFileDlgInfoCollector::postFolderEvent(
    const QString &eventName, const QHash<QString, QString> &fields)
{
    // Without a data-collection object the event is dropped silently; unlike the file-share route,
    // nothing is logged.
    if (KDcInfoC *dcInfo = KDcInfoC::instance())
        dcInfo->postGeneralEvent(eventName, fields, 0, 0, folderEventProbability, true);
}

void KShareFileDlgInfoCollector::sendFolderSettingShowInfo(
    const QString &userId, const QStringList &fields)
{
    // The event carries no fields at all; the parameters are accepted but not reported.
    Q_UNUSED(userId);
    Q_UNUSED(fields);
    postFolderEvent(QStringLiteral("orvixshare_folder_settingshow"), {});
}

void KShareFileDlgInfoCollector::sendFolderClickInfo(
    const QString &userId, int status, const QString &target)
{
    Q_UNUSED(userId);
    Q_UNUSED(status);
    // Shares its storage with the file-share clicks, so lastClickText() returns whichever kind of
    // click came last.
    clickText = target;
    postFolderEvent(
        QStringLiteral("orvixshare_folder_click"), { { QStringLiteral("target"), target } });
}

void KShareFileDlgInfoCollector::sendFolderCloseInfo(
    const QString &userId, int status, const QString &text)
{
    Q_UNUSED(userId);
    Q_UNUSED(status);
    Q_UNUSED(text);
    postFolderEvent(QStringLiteral("orvixshare_folder_close"), {});
}

void KShareFileDlgInfoCollector::sendFolderMakeLinkInfo(
    const QString &userId, bool ok, const QString &errorMessage)
{
    Q_UNUSED(userId);
    QHash<QString, QString> fields { { QStringLiteral("status"),
        ok ? QStringLiteral("normal") : QStringLiteral("error") } };
    // A failed link always carries "errormsg", even an empty one; a successful link leaves the
    // field out and ignores the message.
    if (!ok)
        fields.insert(QStringLiteral("errormsg"), errorMessage);
    postFolderEvent(QStringLiteral("orvixshare_folder_makelink"), fields);
}

void KShareFileDlgInfoCollector::sendFolderMaskShowInfo(const QString &userId)
{
    Q_UNUSED(userId);
    clickText.clear();
    postFolderEvent(QStringLiteral("orvixshare_folder_show"),
        { { QStringLiteral("status"), QStringLiteral("mask") } });
}

void KShareFileDlgInfoCollector::sendFolderShowInfo(
    const QString &userId, int statusCode, const QString &item, const QString &message)
{
    Q_UNUSED(userId);
    Q_UNUSED(item);
    // Code 0 gives "normal", 1 and 2 give "error", and any other code still sends the event, with
    // an empty status. The message is added only for an error and only when it is not empty, so
    // code 0 with a message reports just "normal".
    const bool error = statusCode == 1 || statusCode == 2;
    QString status;
    if (statusCode == 0)
        status = QStringLiteral("normal");
    else if (error)
        status = QStringLiteral("error");
    QHash<QString, QString> fields { { QStringLiteral("status"), status } };
    if (error && !message.isEmpty())
        fields.insert(QStringLiteral("errormsg"), message);
    postFolderEvent(QStringLiteral("orvixshare_folder_show"), fields);
}
