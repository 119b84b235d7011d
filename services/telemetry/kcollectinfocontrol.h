#pragma once

#include <QString>
#include <QStringList>

// What a collector needs of its control: the device identity, read once from the host core, and
// how to build, sample and send a collection URL.
class KCollectInfoControl
{
public:
    KCollectInfoControl();
    virtual ~KCollectInfoControl();
    KCollectInfoControl(const KCollectInfoControl &) = delete;
    KCollectInfoControl &operator=(const KCollectInfoControl &) = delete;

    // "<base>?v=D1S1E2&d=" and the coded parameter text, which goes to params when given.
    virtual QString buildUrl(const QString &baseUrl, const QString &modulePath,
        const QString &action, const QStringList &values, QString *params,
        const QString &sampleRate) const;
    // The record with the identity parameters by name; coded for the version "D1S1E2", else in
    // standard Base64.
    virtual QString buildNamedUrl(const QString &baseUrl, const QString &modulePath,
        const QString &action, const QStringList &values, QString *params, const QString &version,
        const QString &sampleRate, bool workboard) const;
    virtual QString buildWorkboardUrl(const QString &workboard, const QString &userId,
        const QString &baseUrl, const QString &modulePath, const QString &action,
        const QStringList &values) const;
    // Whether this event passes the "ICUOTPct" sampling; the out-rate is (percentage + 1) * 10.
    virtual bool sample(int *rate) const;
    virtual void send(const QString &url, bool pass) = 0;
    virtual QString spareText() const = 0;

    QString guid() const { return guidText; }
    QString hdid() const { return hdidText; }
    QString uuid() const { return uuidText; }
    QString version() const { return versionText; }
    QString channel() const { return channelText; }

    // Leading zeros and the zeros that open the part after the first "." go, unless they are
    // all there is: 012.05.1 is 12.5.1, 12.000 stays.
    [[nodiscard]] static QString trimChannelZeros(const QString &channel);
    // A sampling draw r passes when r mod 100 is at most the percentage.
    [[nodiscard]] static bool samplePasses(quint32 draw, int percentage);

private:
    QString identityParams() const;

    QString guidText;
    QString hdidText;
    QString uuidText;
    QString versionText;
    QString channelText;
};
