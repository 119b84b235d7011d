#pragma once

#include <QString>
#include <QVariant>

// The host's configuration store: the host home's "hostconfig.ini", keys as slash paths.
namespace hux {
namespace kcc {

// Read options of the host; this store has a single layer, so none changes the result.
enum ReadOption {
    ReadDefault = 0,
};

// Reads the file anew on every call, so a change made by another process is seen at once.
QVariant flushRead(const QString &key, const QVariant &defaultValue, int options = ReadDefault);

void setForTest(const QString &key, const QVariant &value);

} // namespace kcc
} // namespace hux
