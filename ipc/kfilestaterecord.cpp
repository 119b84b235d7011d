/*
 * Splits a record at each "|" and names the parts by their position in one shared list. Empty
 * parts keep their place, and parts beyond the last known name are dropped.
 */
#include "ipc/kfilestaterecord.h"

namespace {

constexpr int basicFieldCount = 13;
constexpr int taskFieldCount = 19;

} // namespace

const QStringList &KFileStateRecord::fieldNames()
{
    // The order is the record's format: moving or inserting a name shifts the meaning of those
    // after it.
    static const QStringList names = {
        QStringLiteral("status"),
        QStringLiteral("progress"),
        QStringLiteral("vpath"),
        QStringLiteral("newversionpath"),
        QStringLiteral("is_old_version"),
        QStringLiteral("modifier"),
        QStringLiteral("error_code"),
        QStringLiteral("error_message"),
        QStringLiteral("can_retry"),
        QStringLiteral("isFromTempFileBox"),
        QStringLiteral("isLocalCache"),
        QStringLiteral("historyId"),
        QStringLiteral("fileVersion"),
        QStringLiteral("taskId"),
        QStringLiteral("fileId"),
        QStringLiteral("groupId"),
        QStringLiteral("parentId"),
        QStringLiteral("upCode"),
        QStringLiteral("downCode"),
        QStringLiteral("targetFilePath"),
        QStringLiteral("lastModify"),
    };
    return names;
}

QMap<QString, QString> KFileStateRecord::parse(const QString &text)
{
    QMap<QString, QString> fields;
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() < basicFieldCount)
        return fields;
    const QStringList &names = fieldNames();
    // The task fields come only as a group; the last two each need their own position.
    int present = basicFieldCount;
    // With 15 parts just the first 13 are read, with 19 all of them; a 20th adds targetFilePath, a
    // 21st lastModify, and 30 parts still give 21 fields.
    if (parts.size() >= taskFieldCount)
        present = qMin(parts.size(), names.size());
    for (int i = 0; i < present; ++i)
        fields.insert(names.at(i), parts.at(i));
    return fields;
}
