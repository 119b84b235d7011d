#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// The stand-in host run as a process beside a test, from the build's tool folder, to its end.
class HostProcess
{
public:
    struct Result
    {
        // False when the host did not end within the limit; it is killed then.
        bool finished = false;
        int exitCode = -1;
        // What the host printed on its standard output.
        QString output;
        // Why it did not end, when it did not.
        QString error;
    };

    // On the test's own display.
    static Result run(const QStringList &arguments, int limitMs);
    // On an X display of its own, so that windows of tests running beside it cannot cover what
    // it shows.
    static Result runOnOwnScreen(const QStringList &arguments, int limitMs, const QSize &screen);
};
