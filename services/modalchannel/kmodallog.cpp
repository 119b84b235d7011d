/*
 * Passes the channel's text to the host log at info level and keeps a switch that only the exact
 * text "true" turns on.
 */
#include "services/modalchannel/kmodallog.h"

#include "hux/korvixcloudsettings.h"
#include "quill/kxlogger.h"

void KModalLog::write(const QString &text)
{
    KxLogger::writeInfo(logTag, text);
}

bool KModalLog::activationLogEnabled()
{
    static const bool enabled
        = hux::KOrvixCloudSettings()
              .value(QStringLiteral("modalWindowLog"), QStringLiteral("false"))
              .toString()
        == QLatin1String("true");
    return enabled;
}
