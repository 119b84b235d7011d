#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// One item of the positional record: its name ("p0", "pnum", "action", ...) and its value.
using KInfoRecordItem = QPair<QString, QString>;

// The record's items in order: p0..pN with the values, pnum (the count, capped), action, dm
// (the module path), and sr when a sample rate is given.
QVector<KInfoRecordItem> infoRecordItems(const QStringList &values, const QString &action,
    const QString &modulePath, const QString &sampleRate);

// The record's parameter text: the items as "name=value" joined by "&", values unescaped.
QString buildInfoParams(const QStringList &values, const QString &action, const QString &modulePath,
    const QString &sampleRate);

// The action of a parameter text, or an empty text when it has none.
[[nodiscard]] QString infoRecordAction(const QString &params);
