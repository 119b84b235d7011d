#pragma once

#include <QString>

namespace win {

// The folder that stands for this machine's host installation: settings stores, registry,
// feature switches and lock files live under it. MARLO_HOST_HOME, else the user's
// configuration folder's "marlo-host". Created, for its owner alone, when it does not exist,
// also when it was removed while the process runs.
QString hostHomeDir();

// The host home's path, without making the folder: for a look-up that only reads a file in it.
QString hostHomePath();

// A file path below hostHomeDir(); the folder that holds it is created when missing.
QString hostHomeFile(const QString &relativePath);

} // namespace win
