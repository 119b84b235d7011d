/*
 * Converts the text fields of a file-state record to a StateData, passing the status number
 * through uploadStateFromFileStatus; text that is no number counts as 0.
 */
#include "ipc/statedata.h"

#include "core/hostapphelpers.h"

StateData StateData::fromFileStateFields(const QMap<QString, QString> &fields)
{
    StateData data;
    data.state = uploadStateFromFileStatus(fields.value(QStringLiteral("status")).toInt());
    data.progress = fields.value(QStringLiteral("progress")).toInt();
    data.errorCode = fields.value(QStringLiteral("error_code"));
    data.errorMessage = fields.value(QStringLiteral("error_message"));
    return data;
}
