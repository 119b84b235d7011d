#pragma once

#include <QMetaType>
#include <QUrl>

// A frame of the page; the container reports its main frame when a load starts.
class KxWebViewFrame
{
public:
    QUrl url() const { return frameUrl; }
    bool isMainFrame() const { return true; }

    void setUrl(const QUrl &url) { frameUrl = url; }

private:
    QUrl frameUrl;
};

Q_DECLARE_METATYPE(KxWebViewFrame *)
