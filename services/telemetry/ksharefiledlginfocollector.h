#pragma once

#include "services/telemetry/kinfocollectorimpl.h"

#include <QHash>
#include <QObject>

// The share dialogs' collector: file-share events ("newshare_*", the cloud upload) go out as
// records on the share collection host; folder-share events go to the host's data-collection
// object. It remembers the text of the last click for the close events.
class KShareFileDlgInfoCollector : public QObject, public KInfoCollectorImpl
{
    Q_OBJECT
public:
    explicit KShareFileDlgInfoCollector(KCollectInfoControl *control);
    ~KShareFileDlgInfoCollector() override;

    // The record's common head (GUID, user, version, channel, event name), then the fields.
    void sendShareEvent(const QString &action, const QString &userId, const QString &eventName,
        const QStringList &fields, const QString &baseUrl);

    void sendLinkSetInfo(const QString &userId, const QStringList &fields);
    void sendClickInfo(const QString &userId, const QString &entry, bool flag, int number,
        const QString &text, const QString &filePath);
    void sendCloseInfo(const QString &userId, const QString &entry, bool flag, int number,
        const QString &filePath, const QString &text);
    void sendMaskInfo(const QString &userId, const QString &entry, bool flagA, bool flagB,
        const QString &filePath);
    void sendShowInfo(const QString &userId, const QString &entry, bool flag, int number,
        const QString &text1, const QString &text2, const QString &text3, const QString &filePath);
    void sendMakeLinkInfo(const QString &userId, const QString &entry, bool flagA, bool flagB,
        const QString &text, const QString &filePath);
    void sendUploadInfo(const QString &userId, const QString &entry, bool flagA, bool flagB,
        const QString &text, const QString &filePath);
    void sendIdentityInfo(const QString &userId, const QString &entry, bool finished, int number);
    void sendCloudUploadInfo(const QString &userId);

    void sendFolderSettingShowInfo(const QString &userId, const QStringList &fields);
    void sendFolderClickInfo(const QString &userId, int status, const QString &target);
    void sendFolderCloseInfo(const QString &userId, int status, const QString &text);
    void sendFolderMakeLinkInfo(const QString &userId, bool ok, const QString &errorMessage);
    void sendFolderMaskShowInfo(const QString &userId);
    void sendFolderShowInfo(
        const QString &userId, int statusCode, const QString &item, const QString &message);

    QString lastClickText() const { return clickText; }

    // The share-event collection URL, or an empty text when the share host is not set.
    static QString shareEventUrl();

private:
    void sendFileShareEvent(
        const QString &userId, const QString &eventName, const QStringList &fields);
    static void postFolderEvent(const QString &eventName, const QHash<QString, QString> &fields);

    QString clickText;
};
