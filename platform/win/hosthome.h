#pragma once

#include <QString>

namespace win {

// The folder that stands for this machine's host installation: settings stores, registry,
// feature switches and lock files live under it. MARLO_HOST_HOME, else the user's
// configuration folder's "marlo-host". Created, for its owner alone, when it does not exist.
QString hostHomeDir();

// A file path below hostHomeDir(); the folder that holds it is created.
QString hostHomeFile(const QString &relativePath);

} // namespace win
