#pragma once

#include <QHash>
#include <QString>

// A preload telemetry event: a name and text fields, posted to the host's data-collection object.
class KPreLoadEventBase
{
public:
    explicit KPreLoadEventBase(const QString &pageKey);
    virtual ~KPreLoadEventBase();
    virtual const QString &getEventName() const;

    const QHash<QString, QString> &fields() const { return params; }

protected:
    // Clears the fields and fills the two that every event carries.
    void beginFields();
    // False when the host has no data-collection object; nothing is sent then.
    bool post() const;

    QString appName;
    QString key;
    QString eventName;
    QHash<QString, QString> params;
};
