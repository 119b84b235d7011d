#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// One of the user's devices on the suite's device bus, as the share page lists them.
class KDeviceRecord
{
public:
    QString appId;
    QString userId;
    QString deviceId;
    QString deviceName;
    QString deviceType;
    QString osType;
    qint32 status = 0;
    // This machine: deviceId equals the local device id, ignoring case.
    bool currentDevice = false;

    // One device object of the cloud process's device-list reply.
    [[nodiscard]] static KDeviceRecord fromReplyDevice(
        const QJsonObject &device, const QString &localDeviceId);
    // The devices of a reply's "response" text, by ascending status; none unless its "msg" is
    // "success" in any case and its "data" is a non-empty object.
    [[nodiscard]] static QList<KDeviceRecord> listFromResponse(
        const QString &responseText, const QString &localDeviceId);
    // The list as the page event carries it: one object per device with the eight keys.
    [[nodiscard]] static QJsonArray pageList(const QList<KDeviceRecord> &devices);

    [[nodiscard]] QJsonObject toPageObject() const;
};
