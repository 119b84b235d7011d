/*
 * Claims five schemes from QDesktopServices for the object's lifetime and keeps the URLs arriving
 * at openUrl as text.
 */
#include "support/urlopenrecorder.h"

#include <QDesktopServices>

namespace {

const char *const recordedSchemes[] = { "http", "https", "zeqnubo", "zeqlink", "zeqapp" };

} // namespace

UrlOpenRecorder::UrlOpenRecorder()
{
    for (const char *scheme : recordedSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "openUrl");
}

UrlOpenRecorder::~UrlOpenRecorder()
{
    // Falls back to the default behaviour, not to a handler set earlier.
    for (const char *scheme : recordedSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void UrlOpenRecorder::openUrl(const QUrl &url)
{
    urls.append(url.toString());
}
