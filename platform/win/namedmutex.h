#pragma once

#include <QString>

namespace win {

// Named mutexes that other processes only probe are lock files under the host home, held with
// flock by their owner for as long as it lives.
class NamedMutexOwner
{
public:
    NamedMutexOwner() = default;
    ~NamedMutexOwner();
    NamedMutexOwner(const NamedMutexOwner &) = delete;
    NamedMutexOwner &operator=(const NamedMutexOwner &) = delete;

    // Takes the mutex; false when another process holds it.
    bool acquire(const QString &name);
    void release();
    bool isHeld() const { return fd >= 0; }

private:
    int fd = -1;
};

// True while some process holds the named mutex (the OpenMutex probe of the host).
bool namedMutexExists(const QString &name);

QString namedMutexPath(const QString &name);

} // namespace win
