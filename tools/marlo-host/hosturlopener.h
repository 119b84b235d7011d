#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// The desktop's opener of web addresses and the suite's links, as the host stands it in: each
// address is appended to "logs/opened-urls.log" under the host home and printed, nothing is
// started. A suite link's launch token is neither printed nor logged.
class HostUrlOpener : public QObject
{
    Q_OBJECT

public:
    HostUrlOpener();
    ~HostUrlOpener() override;

    // Appends what was opened to the log and prints "opened" and it.
    static void record(const QString &opened);

public slots:
    void openUrl(const QUrl &url);
};
