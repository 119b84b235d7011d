#pragma once

#include <QObject>
#include <QUrl>

// The desktop's opener of web addresses and the suite's links, as the host stands it in: each
// address is appended to "logs/opened-urls.log" under the host home and printed, nothing is
// started.
class HostUrlOpener : public QObject
{
    Q_OBJECT

public:
    HostUrlOpener();
    ~HostUrlOpener() override;

public slots:
    void openUrl(const QUrl &url);
};
