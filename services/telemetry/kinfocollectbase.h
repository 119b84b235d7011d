#pragma once

#include "win/wintypes.h"

#include <QString>
#include <QStringList>

class KCollectInfoControl;

// A collector: its module path and default collection URL, and the steps from an event to its
// control (sampling, the "infodyn" gate, the SDK hand-off, the send).
class KInfoCollectBase
{
public:
    explicit KInfoCollectBase(KCollectInfoControl *control);
    virtual ~KInfoCollectBase();
    KInfoCollectBase(const KInfoCollectBase &) = delete;
    KInfoCollectBase &operator=(const KInfoCollectBase &) = delete;

    // The prefix and the coded parameter text, with no sampling and no gate.
    virtual void sendRaw(LPCWSTR urlPrefix, LPCWSTR params);
    // A base URL that is empty means the collector's default collection URL.
    virtual void send(const QString &action, const QStringList &values, bool sample,
        const QString &baseUrl, bool pass);
    virtual void sendNamed(const QString &action, const QStringList &values, bool sample);
    virtual void sendWorkboard(const QString &workboard, const QString &userId,
        const QString &action, const QStringList &values, bool sample);

    // With the identity flag the values are preceded by the device GUID, the version, the
    // channel, the application name, "client" and the version text.
    void sendEvent(const QString &action, const QStringList &values, bool sample, bool withIdentity,
        const QString &baseUrl, bool pass);

    QString modulePath() const { return module; }
    QString defaultCollectionUrl() const { return collectionUrl; }

protected:
    // Whether an event may go to baseUrl: the information-collection engine runs, or the URL is
    // on the host's "infodyn" domain.
    [[nodiscard]] static bool passesGate(const QString &baseUrl);
    [[nodiscard]] bool passesSampling(bool sample) const;
    // The URL the event goes to, or an empty text (with a log line) when there is none.
    [[nodiscard]] QString targetUrl(const QString &action, const QString &baseUrl) const;

    KCollectInfoControl *control = nullptr;
    QString module;
    QString collectionUrl;
};
