#pragma once

#include <QString>

namespace win {

// A named mutex shared by every process of the host home: a lock file under the host home held
// with flock. Ownership belongs to a thread and is re-entrant: a thread that owns the lock gets
// it again at once, through this handle or another one of the same name.
class NamedLock
{
public:
    NamedLock() = default;
    ~NamedLock();
    NamedLock(const NamedLock &) = delete;
    NamedLock &operator=(const NamedLock &) = delete;

    // Opens the lock of the name without waiting; existed tells whether its lock file was there.
    bool open(const QString &name, bool *existed = nullptr);
    bool isOpen() const { return handleNumber != 0; }
    // A number that names this opening, for log lines; 0 when not open.
    quint64 handle() const { return handleNumber; }

    // Takes the lock for the calling thread, waiting at most timeoutMs.
    bool wait(int timeoutMs);
    // Gives back one successful wait of the calling thread through this handle.
    void release();
    // Gives back what this handle still holds and forgets the name.
    void close();

private:
    QString path;
    quint64 handleNumber = 0;
    int heldCount = 0;
};

} // namespace win
