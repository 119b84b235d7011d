#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The argument structs of namespace orvix::nubo, by their unqualified type names.
namespace nuboipc {

QStringList argStructNames();
bool isArgStruct(const QString &typeName);

// Serialises the struct at data, whose type is named typeName, through its own write.
bool serializeArg(const QString &typeName, const void *data, QByteArray *bytes);

// Reads the bytes with the named struct's read; false, with the reason, when they do not hold
// one (a missing required field, a wrong wire type, truncated bytes).
bool checkArg(const QString &typeName, const QByteArray &bytes, QString *error = nullptr);

// The remote operation a request names: NuboIpcArg's method for "nuboIpcCall", else method.
[[nodiscard]] QString remoteMethod(
    const QString &method, const QString &typeName, const QByteArray &bytes);
// The same, read from the struct at data before it is serialised.
[[nodiscard]] QString remoteMethodOfStruct(
    const QString &method, const QString &typeName, const void *data);

} // namespace nuboipc
