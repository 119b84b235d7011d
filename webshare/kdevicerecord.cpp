/*
 * Turns the text of a device-list reply into sorted records, and records into the JSON list for
 * the page. listFromResponse checks the reply's frame and hands each device to fromReplyDevice;
 * pageList goes the other way through toPageObject. Absent fields or ones of the wrong type become
 * empty strings or 0 and do not stop the reading.
 */
#include "webshare/kdevicerecord.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

KDeviceRecord KDeviceRecord::fromReplyDevice(
    const QJsonObject &device, const QString &localDeviceId)
{
    const QJsonObject identity = device.value(QStringLiteral("identify_info")).toObject();
    const QJsonObject client = device.value(QStringLiteral("client_info")).toObject();
    const QJsonObject os = device.value(QStringLiteral("os_info")).toObject();
    KDeviceRecord record;
    record.appId = identity.value(QStringLiteral("app_id")).toString();
    record.userId = identity.value(QStringLiteral("user_id")).toString();
    record.deviceId = identity.value(QStringLiteral("device_id")).toString();
    record.deviceName = identity.value(QStringLiteral("device_name")).toString();
    record.deviceType = client.value(QStringLiteral("type")).toString();
    record.osType = os.value(QStringLiteral("type")).toString();
    record.status = device.value(QStringLiteral("status")).toInt();
    // "AB12" and "ab12" count as the same machine.
    record.currentDevice = record.deviceId.compare(localDeviceId, Qt::CaseInsensitive) == 0;
    return record;
}

QList<KDeviceRecord> KDeviceRecord::listFromResponse(
    const QString &responseText, const QString &localDeviceId)
{
    QList<KDeviceRecord> devices;
    // Text that is not a JSON object gives an empty object here, so the check of "msg" below turns
    // it into an empty list.
    const QJsonObject response = QJsonDocument::fromJson(responseText.toUtf8()).object();
    const QJsonObject data = response.value(QStringLiteral("data")).toObject();
    if (response.value(QStringLiteral("msg")).toString().toLower() != QLatin1String("success")
        || data.isEmpty())
        return devices;
    for (const QJsonValue &item : data.value(QStringLiteral("devices")).toArray()) {
        const QJsonObject device = item.toObject();
        // List items that are not objects arrive here empty and are left out.
        if (!device.isEmpty())
            devices.append(fromReplyDevice(device, localDeviceId));
    }
    // Stable, so devices of equal status keep the reply's order: statuses 2, 1, 1 become 1, 1, 2
    // with the two 1s as they came.
    std::stable_sort(devices.begin(), devices.end(),
        [](const KDeviceRecord &a, const KDeviceRecord &b) { return a.status < b.status; });
    return devices;
}

QJsonArray KDeviceRecord::pageList(const QList<KDeviceRecord> &devices)
{
    QJsonArray list;
    for (const KDeviceRecord &device : devices)
        list.append(device.toPageObject());
    return list;
}

QJsonObject KDeviceRecord::toPageObject() const
{
    // The status stays a number and currentDevice a boolean; the other values are strings.
    return QJsonObject {
        { QStringLiteral("appId"), appId },
        { QStringLiteral("userId"), userId },
        { QStringLiteral("deviceId"), deviceId },
        { QStringLiteral("deviceName"), deviceName },
        { QStringLiteral("deviceType"), deviceType },
        { QStringLiteral("osType"), osType },
        { QStringLiteral("status"), status },
        { QStringLiteral("currentDevice"), currentDevice },
    };
}
