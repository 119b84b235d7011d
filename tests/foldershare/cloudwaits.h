#pragma once

#include "support/fakenubopeer.h"

#include "nuboipc/nuboipc.h"
#include "win/hosthome.h"

#include <QMetaType>
#include <QSettings>
#include <QSignalSpy>

// The waits of the folder tests: the library's time-out in the test home and the cloud process
// gone.
namespace CloudWaits {

// How a request ends without a reply of its own; a late reply comes after the time-out.
enum class Lost { NotSent, TimedOut, LateReply, CloudGone };

// Read by every awaited call on its start that has no time-out of its own.
inline void setLibraryTimeoutMs(int timeoutMs)
{
    QSettings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("nuboipc/callTimeoutMs"), timeoutMs);
}

// The library's own event when the connection to the cloud process drops.
inline bool gone()
{
    return QMetaObject::invokeMethod(NuboIpcEventObject(), "SocketDisconnected");
}

} // namespace CloudWaits

Q_DECLARE_METATYPE(CloudWaits::Lost)
