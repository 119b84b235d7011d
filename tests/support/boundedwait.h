#pragma once

#include <QtTest>

// Waits for a condition as QTRY_* do, but gives up at the time-out itself: a failing QTRY_* of
// this Qt version waits three times its time-out, which can carry a test past its limit.

namespace BoundedWait {
// The time-out QTRY_* take when none is given.
const int defaultTimeoutMs = 5000;
} // namespace BoundedWait

#define MARLO_TRY_VERIFY2(expr, message, timeoutMs)                                                \
    do {                                                                                           \
        if (!QTest::qWaitFor([&]() { return bool(expr); }, timeoutMs))                             \
            QVERIFY2(expr, message);                                                               \
    } while (false)

#define MARLO_TRY_VERIFY(expr, timeoutMs)                                                          \
    MARLO_TRY_VERIFY2(expr, "not true within " #timeoutMs " ms", timeoutMs)

#define MARLO_TRY_COMPARE(actual, expected, timeoutMs)                                             \
    do {                                                                                           \
        const bool boundedWaitHeld                                                                 \
            = QTest::qWaitFor([&]() { return (actual) == (expected); }, timeoutMs);                \
        Q_UNUSED(boundedWaitHeld)                                                                  \
        QCOMPARE(actual, expected);                                                                \
    } while (false)
