/*
 * Collects key-value pairs under an opaque handle and appends them to a log as one JSON line per
 * event. Create the handle, add pairs, send, then close it; sending leaves the handle and its
 * pairs intact, so closing is what frees it.
 */
#include "telsdk/telsdk.h"

#include "win/hosthome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QString>
#include <QVector>

namespace {

struct DataHandle
{
    // A list of pairs rather than a map keeps the order of adding and any repeated keys.
    QVector<QPair<QString, QString>> items;
};

QString fromWide(const char16_t *text)
{
    // Null text is recorded as an empty string.
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

void *dc_CreateDataHandle()
{
    return new DataHandle;
}

void dc_AddKeyValue(void *handle, const char16_t *key, const char16_t *value)
{
    if (handle)
        static_cast<DataHandle *>(handle)->items.append({ fromWide(key), fromWide(value) });
}

int dc_SendCommonEventInfoc(const char16_t *eventName, void *handle, int arg1, int arg2)
{
    Q_UNUSED(arg1);
    Q_UNUSED(arg2);
    if (!handle)
        return 1;
    QJsonArray items;
    for (const auto &item : static_cast<DataHandle *>(handle)->items)
        items.append(QJsonArray { item.first, item.second });
    const QJsonObject line { { QStringLiteral("event"), fromWide(eventName) },
        { QStringLiteral("items"), items } };
    // Opened and closed for each event; a file that cannot be opened makes the call return 1.
    QFile file(win::hostHomeFile(QStringLiteral("logs/telsdk.log")));
    if (!file.open(QIODevice::Append))
        return 1;
    file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    return 0;
}

void dc_CloseDataHandle(void *handle)
{
    delete static_cast<DataHandle *>(handle);
}
