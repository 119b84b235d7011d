/*
 * Lays out an event as an ordered list of named items, joins that list into the parameter text,
 * and finds the action in such a text again. The text is built from infoRecordItems, so both forms
 * keep the same names and order.
 */
#include "services/telemetry/kinforecord.h"

namespace {

const int maxRecordCount = 15;
const QString actionItem = QStringLiteral("&action=");
const QString moduleItem = QStringLiteral("&dm=");

} // namespace

QVector<KInfoRecordItem> infoRecordItems(const QStringList &values, const QString &action,
    const QString &modulePath, const QString &sampleRate)
{
    QVector<KInfoRecordItem> items;
    items.reserve(values.size() + 4);
    for (int index = 0; index < values.size(); ++index)
        items.append({ QStringLiteral("p%1").arg(index), values.at(index) });
    // The count stops at 15 while the loop above adds all values: 20 values give p0 to p19 and
    // pnum 15.
    items.append({ QStringLiteral("pnum"), QString::number(qMin(values.size(), maxRecordCount)) });
    items.append({ QStringLiteral("action"), action });
    items.append({ QStringLiteral("dm"), modulePath });
    if (!sampleRate.isEmpty())
        items.append({ QStringLiteral("sr"), sampleRate });
    return items;
}

QString buildInfoParams(const QStringList &values, const QString &action, const QString &modulePath,
    const QString &sampleRate)
{
    // One value a gives "p0=a&pnum=1&action=", no values give "&pnum=0&action=", each followed by
    // the action and the module path.
    QString params;
    for (const KInfoRecordItem &item : infoRecordItems(values, action, modulePath, sampleRate)) {
        // The count follows the values with "&" also when there are none.
        if (!params.isEmpty() || item.first == QLatin1String("pnum"))
            params += QLatin1Char('&');
        params += item.first + QLatin1Char('=') + item.second;
    }
    return params;
}

QString infoRecordAction(const QString &params)
{
    // Values are unescaped, so the action is the last one before the module path.
    const int start = params.lastIndexOf(actionItem);
    if (start < 0)
        return QString();
    const int valueStart = start + actionItem.size();
    const int end = params.indexOf(moduleItem, valueStart);
    // From "p0=a&pnum=1&action=show&dm=/m" this returns show; when no module path follows, -1
    // takes the rest of the text.
    return params.mid(valueStart, end < 0 ? -1 : end - valueStart);
}
