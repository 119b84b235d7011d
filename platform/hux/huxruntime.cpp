/*
 * Forwards the launcher path to launchExePath and reads the distribution number, empty when unset,
 * from the common settings.
 */
#include "hux/huxruntime.h"

#include "hux/huxdirs.h"
#include "hux/kcommonsettings.h"

namespace hux {
namespace dirs {

QString compactLaunchExePath()
{
    return launchExePath();
}

} // namespace dirs

namespace product {

QString distribNumber()
{
    return hux::KCommonSettings().value(QStringLiteral("DistSrc")).toString();
}

} // namespace product
} // namespace hux
