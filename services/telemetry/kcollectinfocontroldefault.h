#pragma once

#include "services/telemetry/kcollectinfocontrol.h"

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

// The control that sends: each URL that the host's global switch lets through becomes one GET
// on its own network manager. The manager goes when the application quits; a GET that gets no
// answer ends after transferTimeoutMs.
class KCollectInfoControlDefault : public QObject, public KCollectInfoControl
{
    Q_OBJECT
public:
    KCollectInfoControlDefault();
    ~KCollectInfoControlDefault() override;

    void send(const QString &url, bool pass) override;
    QString spareText() const override;

    // For tests: how long a GET may go unanswered.
    static void setTransferTimeoutMs(int milliseconds);

signals:
    void sig_sendInfo(QString url);

protected slots:
    void onSendInfo(QString url);
    void onSendInfoFinished(QNetworkReply *reply);

private:
    void releaseNetwork();
    static void releaseAllNetworks();

    QNetworkAccessManager *networkManager = nullptr;
    QString spare;
};
