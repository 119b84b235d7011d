#pragma once

#include <QJsonObject>
#include <QList>

namespace win {

// Every hand-off to an outside program (a program started, a message box, a mail handed to the
// mail system, a shell command invoked) is one JSON line in the host home's "logs/handoff.log".
void appendHandoff(const QJsonObject &entry);
// The lines written so far, oldest first; unreadable lines are left out.
QList<QJsonObject> handoffs();

} // namespace win
