/*
 * Answers page calls at once with fixed sample values as compact JSON. The one state it keeps is
 * whether the page last reported its preload as finished.
 */
#include "baresharebridge.h"

#include <QJsonDocument>
#include <QJsonObject>

BareShareBridge::BareShareBridge(QObject *parent)
    : QObject(parent)
{ }

QString BareShareBridge::call(const QString &method, const QString &arguments)
{
    QJsonObject answer;
    if (method == QLatin1String("getCurrentSys")) {
        answer.insert(QStringLiteral("system"), QStringLiteral("win"));
    } else if (method == QLatin1String("getFileData")) {
        answer.insert(QStringLiteral("result"),
            QJsonObject { { QStringLiteral("fileId"), QStringLiteral("f100") },
                { QStringLiteral("fileName"), QStringLiteral("report.docx") },
                { QStringLiteral("fileSize"), 99 } });
    } else if (method == QLatin1String("preloadStatus")) {
        // Arguments that are not a JSON object parse to an empty one, which sets preloaded to
        // false.
        const QJsonObject values = QJsonDocument::fromJson(arguments.toUtf8()).object();
        preloaded = values.value(QStringLiteral("isfinished")).toBool();
    }
    // preloadStatus and unknown methods leave the answer empty, so the page gets {} and can still
    // parse it.
    return QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}
