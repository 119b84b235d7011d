#pragma once

#include <QSettings>

namespace win {

// One registry key as a settings store: the key's values are its keys, its subkeys its groups.
// The whole registry is the host home's "registry.ini"; a key path such as
// "HKEY_LOCAL_MACHINE\SOFTWARE\Corvane" is the group "HKEY_LOCAL_MACHINE/SOFTWARE/Corvane".
// Names match case-sensitively: every caller spells a key one way.
class RegistrySettings : public QSettings
{
public:
    explicit RegistrySettings(const QString &keyPath, QObject *parent = nullptr);

    // The group of a key path; backslash-separated, empty parts skipped.
    static QString groupForKey(const QString &keyPath);
    static QString registryFile();
};

} // namespace win
