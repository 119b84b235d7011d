#pragma once

#include <QByteArray>
#include <QHostInfo>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QString>

#include <functional>
#include <limits>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Keeps the cloud's switch set of the installed version fresh: a DNS lookup of lookupHost
// announces the set's version in an address 239.v.x.y; a cached set of another version or a week
// old is downloaded again (in scheduled mode after a random delay of up to half an hour), stored
// in the cloud settings and kept parsed in `switches`.
class KNetSwitch : public QObject
{
    Q_OBJECT
public:
    enum Mode { Scheduled = 0, Immediate = 1 };

    // Starts an asynchronous lookup whose result goes to the receiver's slot; returns its id.
    using HostLookup
        = std::function<int(const QString &host, QObject *receiver, const char *member)>;

    explicit KNetSwitch(QObject *parent = nullptr);
    ~KNetSwitch() override;

    void setMode(int value) { mode = value; }
    void setStopped(bool value) { stopped = value; }
    void setLookupHost(const QString &host) { lookupHost = host; }
    void setLanguage(const QString &value) { language = value; }
    // The manager's finished signal is connected to onFinished; the switch does not own it.
    void setNetworkManager(QNetworkAccessManager *manager);
    void setHostLookup(const HostLookup &lookup);

    // A copy of the switch set, taken under the read lock.
    QMap<QString, QString> switchSet() const;
    QByteArray lastDownloadedBody() const { return lastBody; }
    // Seconds of the armed delay timer, or -1 when none is armed on this object.
    int armedDelaySeconds() const;

    // The cloud-settings key of the cached set: "<version without its last part>_<version>"
    // and "_<channel>" when there is a channel number.
    [[nodiscard]] static QString switchKey();
    // Whether the cached set must be downloaded for announced version v.
    [[nodiscard]] bool isStale(quint32 version) const;
    // The version announced by an address list: the second part of the first IPv4 address of
    // the form 239.v.x.y; noVersion when there is none.
    [[nodiscard]] static quint32 announcedVersionOf(const QList<QHostAddress> &addresses);

    static constexpr quint32 noVersion = std::numeric_limits<quint32>::max();

    // For tests: the process-wide "delay timer armed" flag is otherwise never cleared.
    static void clearDelayFlagForTest();

signals:
    void _signalQuit();
    void signalSwitchChanged();

public slots:
    bool request();
    void onFinished(QNetworkReply *reply);
    void onTimeoutEvent();
    void onTimer();
    void on_lookedupfinished(QHostInfo info);

private:
    void delayStep();
    [[nodiscard]] bool storeIfValid(const QByteArray &body);
    QString settingsGroup() const;

    int mode = Scheduled;
    bool stopped = false;
    QNetworkAccessManager *networkManager = nullptr;
    QByteArray lastBody;
    QMap<QString, QString> switches;
    mutable QReadWriteLock switchesLock;
    int lookupId = 0;
    quint32 announcedVersion = noVersion;
    QString lookupHost;
    QString language;
    HostLookup hostLookup;
    QTimer *delayTimer = nullptr;
};
