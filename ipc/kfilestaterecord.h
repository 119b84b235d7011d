#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The "|"-separated record that each value of a file-state reply holds, read by position.
class KFileStateRecord
{
public:
    // The field names by position.
    static const QStringList &fieldNames();

    // The fields that the record holds, by name; empty when the text is no record.
    static QMap<QString, QString> parse(const QString &text);
};
