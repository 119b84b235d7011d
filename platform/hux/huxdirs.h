#pragma once

#include <QString>

// Folders of the running host installation.
namespace hux {
namespace dirs {

// The suite's launcher program.
QString launchExePath();

// The folder of the host's shared libraries; with a name, the path of that entry in it.
QString frameworks(const QString &name = QString());

// The resource folder of the add-on module `name` that holds `addressInModule`.
QString resources(const QString &name, const void *addressInModule = nullptr);

} // namespace dirs
} // namespace hux
