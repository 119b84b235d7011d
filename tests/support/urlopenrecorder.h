#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the desktop's place in opening http, https and the suite's link schemes while it lives,
// so that a test sees what would have been opened and nothing is started.
class UrlOpenRecorder : public QObject
{
    Q_OBJECT
public:
    UrlOpenRecorder();
    ~UrlOpenRecorder() override;

    QStringList opened() const { return urls; }
    void clear() { urls.clear(); }

public slots:
    void openUrl(const QUrl &url);

private:
    QStringList urls;
};
