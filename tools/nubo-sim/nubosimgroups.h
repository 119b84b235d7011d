#pragma once

#include <QByteArray>
#include <QString>

class NuboSimModel;

// Share folders as groups of the model: whether a folder may be shared, making it a share
// folder with a group of its own, the group's invite link, its members and their roles, the
// user directory, and opening a folder in the cloud disk (only written down).
namespace nubosimgroups {

// True when the typed request is one of these; *record then holds the reply record, or stays
// empty when the argument could not be decoded.
bool answerTyped(NuboSimModel *model, const QString &method, const QString &structName,
    const QByteArray &payload, QByteArray *record, QString *note);

} // namespace nubosimgroups
