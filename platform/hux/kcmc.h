#pragma once

#include <QString>
#include <QVariant>

// Cloud feature switches that the cloud service hands the suite: one section per switch name in
// the host home's "cloudswitches.ini" (support=, enable=, and named values such as value=).
namespace hux {
namespace kcmc {

bool support(const QString &name);
bool enable(const QString &name);
QString value(const QString &name, const QString &key = QStringLiteral("value"));
int intValue(
    const QString &name, const QString &key = QStringLiteral("value"), int defaultValue = 0);

// Stores one field of a switch ("support", "enable" or a value key); for tests and the stand-in
// host.
void setForTest(const QString &name, const QString &key, const QVariant &value);

} // namespace kcmc
} // namespace hux
