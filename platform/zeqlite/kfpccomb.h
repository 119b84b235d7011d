#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

// The host's remote-configuration component. Its data come from the host home's "fpccomb.ini":
// one group per data id in hexadecimal ("0x3041"), each key one value of the data's first child;
// a value that is not a boolean text is marked invalid. Group "state", key "inited" (default
// true) says whether the component has finished loading when it is first asked.
class KFpccomb : public QObject
{
    Q_OBJECT
public:
    class Value
    {
    public:
        Value() = default;
        Value(const QVariant &value, bool valid)
            : data(value)
            , validFlag(valid)
        { }
        bool isValid() const { return validFlag; }
        bool toBool() const { return data.toBool(); }
        QVariant value() const { return data; }

    private:
        QVariant data;
        bool validFlag = false;
    };

    class ConfigurationData
    {
    public:
        ~ConfigurationData() { qDeleteAll(childs); }
        QList<ConfigurationData *> childsData() const { return childs; }
        QMap<QString, Value> valueMap() const { return values; }

    private:
        friend class KFpccomb;
        QList<ConfigurationData *> childs;
        QMap<QString, Value> values;
    };

    // Null when the host runs without the component (host home setting "fpccomb/absent").
    static KFpccomb *getInstance();

    bool hasInitFinished() const;
    // Calls method (a SLOT() text, e.g. "1onInited(qint64)") on the receiver, queued, once the
    // component has finished loading; at once when it already has.
    void addInitFinishedWatch(QObject *receiver, const char *method);
    // Owned by the component; null for an id it does not hold. Valid until the next reload.
    ConfigurationData *getData(int dataId);

    // The host (or a test) tells the component that loading is done: the data are read again
    // and every watcher is called with the given value.
    void finishInit(qint64 value = 0);

private:
    KFpccomb();
    ~KFpccomb() override;
    void reload();

    struct Watch
    {
        QPointer<QObject> receiver;
        QByteArray method;
    };

    bool initFinished = false;
    QList<Watch> watches;
    QMap<int, ConfigurationData *> data;
};
