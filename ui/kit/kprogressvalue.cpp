/*
 * Clamps before it compares, so 150 after 100 counts as no change. As -1 can't come out of the
 * clamp, the first set() always returns true.
 */
#include "ui/kit/kprogressvalue.h"

#include <QtGlobal>

namespace {

const int fullPercent = 100;

} // namespace

bool KProgressValue::set(int value)
{
    const int clamped = qBound(0, value, fullPercent);
    if (clamped == current)
        return false;
    current = clamped;
    return true;
}

bool KProgressValue::paints() const
{
    // As unsigned, -1 becomes a huge number, so one comparison covers both bounds.
    return unsigned(current) <= unsigned(fullPercent);
}

int KProgressValue::value() const
{
    return current;
}
