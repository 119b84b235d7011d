#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop on SIGTERM and SIGINT, so that the process leaves no pid file or socket
// behind. The handler only writes to a pipe; the quit runs on the event loop.
class NuboSimQuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit NuboSimQuitSignals(QObject *parent = nullptr);
    ~NuboSimQuitSignals() override;

    // False when the handlers could not be installed.
    [[nodiscard]] bool install();

private:
    void onSignal();

    QSocketNotifier *notifier = nullptr;
};
