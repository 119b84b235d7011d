/*
 * Applies window calls to Qt widgets and keeps a log of them and a z-order list, both in one
 * process-wide state behind a mutex. A recorded call adds its entry before it checks its
 * arguments, so failed calls are listed too. The above and below queries read the z-order list,
 * while the two stack functions bypass it and talk to the X server. The mutex is not recursive, so
 * no function that locks it may be called while it is held.
 */
#include "win/windowops.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace win {

namespace {

constexpr DWORD errorInvalidWindowHandle = 1400;

struct WindowState
{
    QMutex mutex;
    QList<WindowOpRecord> records;
    // Top first; windows enter it when a call names them.
    QList<WId> zOrder;
    DWORD lastError = 0;
};

WindowState &state()
{
    static WindowState windows;
    return windows;
}

void record(const char *op, WId window, WId other = 0)
{
    WindowState &s = state();
    QMutexLocker lock(&s.mutex);
    s.records.append(WindowOpRecord { QString::fromLatin1(op), window, other });
}

// QWidget::find knows only this process's widgets, so null also stands for a window of another
// program.
QWidget *widgetOf(WId window)
{
    return window ? QWidget::find(window) : nullptr;
}

void setLastError(bool ok)
{
    WindowState &s = state();
    QMutexLocker lock(&s.mutex);
    s.lastError = ok ? 0 : errorInvalidWindowHandle;
}

// A connection of our own to the X display Qt draws on; null on any other platform.
xcb_connection_t *displayConnection()
{
    // Runs once, on the first call, and the connection then stays open. A null result is kept as
    // well, so the QGuiApplication must exist before that first call.
    static xcb_connection_t *connection = []() -> xcb_connection_t * {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        xcb_connection_t *opened = xcb_connect(nullptr, nullptr);
        // A failed xcb_connect still returns an object, which xcb_disconnect has to free.
        if (xcb_connection_has_error(opened)) {
            xcb_disconnect(opened);
            return nullptr;
        }
        return opened;
    }();
    return connection;
}

} // namespace

bool stackDirectlyBelow(WId window, WId sibling)
{
    xcb_connection_t *connection = displayConnection();
    if (!connection)
        return true;
    if (!window || !sibling)
        return false;
    // The values must stand in the bit order of the mask: the sibling first, then the stack mode.
    const uint32_t values[] = { uint32_t(sibling), XCB_STACK_MODE_BELOW };
    const xcb_void_cookie_t cookie = xcb_configure_window_checked(connection, xcb_window_t(window),
        XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    // Waits for one round trip to the server; a null error means the request was accepted.
    xcb_generic_error_t *error = xcb_request_check(connection, cookie);
    const bool done = error == nullptr;
    std::free(error);
    return done;
}

void stackBelow(WId window, WId sibling)
{
    xcb_connection_t *connection = displayConnection();
    if (!connection || !window || !sibling)
        return;
    const uint32_t values[] = { uint32_t(sibling), XCB_STACK_MODE_BELOW };
    xcb_configure_window(connection, xcb_window_t(window),
        XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    // Nothing here waits for a reply, so without the flush the request could stay in xcb's output
    // buffer.
    xcb_flush(connection);
}

void placeWindowBelow(WId window, WId insertAfter)
{
    record("placeWindowBelow", window, insertAfter);
    if (!window || window == insertAfter)
        return;
    WindowState &s = state();
    QMutexLocker lock(&s.mutex);
    s.zOrder.removeAll(window);
    // The window is taken out first, so the index fits the shortened list: with [A, B, C], placing
    // A below C leaves [B, C] and ends as [B, C, A].
    int index = s.zOrder.indexOf(insertAfter);
    // An unlisted insertAfter enters at the top: with [B], placing W below S gives [S, W, B].
    if (index < 0) {
        s.zOrder.prepend(insertAfter);
        index = 0;
    }
    s.zOrder.insert(index + 1, window);
}

void setWindowTopmost(WId window, bool topmost)
{
    record(topmost ? "setWindowTopmost" : "clearWindowTopmost", window);
    if (!window)
        return;
    {
        WindowState &s = state();
        QMutexLocker lock(&s.mutex);
        // Clearing topmost leaves a listed window where it is; an unlisted one enters at the top
        // in both cases.
        if (topmost || !s.zOrder.contains(window)) {
            s.zOrder.removeAll(window);
            s.zOrder.prepend(window);
        }
    }
    // The mutex is already released, so event handlers that raise() sets off may call back into
    // these functions.
    if (topmost) {
        if (QWidget *widget = widgetOf(window))
            widget->raise();
    }
}

bool setForegroundWindow(WId window)
{
    record("setForegroundWindow", window);
    QWidget *widget = widgetOf(window);
    // Success resets the error to 0; setFocusWindow() does the same, and no other call here
    // changes it.
    setLastError(widget);
    if (!widget)
        return false;
    widget->activateWindow();
    WindowState &s = state();
    QMutexLocker lock(&s.mutex);
    s.zOrder.removeAll(window);
    s.zOrder.prepend(window);
    return true;
}

bool setFocusWindow(WId window)
{
    record("setFocusWindow", window);
    QWidget *widget = widgetOf(window);
    setLastError(widget);
    if (!widget)
        return false;
    widget->setFocus(Qt::ActiveWindowFocusReason);
    return true;
}

QString windowText(WId window, int maxChars)
{
    QWidget *widget = widgetOf(window);
    if (!widget || maxChars <= 1)
        return QString();
    // One of the maxChars places belongs to the terminator: with maxChars 5, "Report" becomes
    // "Repo".
    return widget->windowTitle().left(maxChars - 1);
}

void switchToThisWindow(WId window, bool altTab)
{
    Q_UNUSED(altTab);
    record("switchToThisWindow", window);
    if (QWidget *widget = widgetOf(window)) {
        widget->raise();
        widget->activateWindow();
    }
}

WId foregroundWindow()
{
    // Unlike winId(), internalWinId() does not create a native window, so an active widget without
    // one gives 0.
    if (QWidget *active = QApplication::activeWindow())
        return active->internalWinId();
    return 0;
}

bool isWindow(WId window)
{
    return widgetOf(window) != nullptr;
}

bool isWindowVisible(WId window)
{
    if (QWidget *widget = widgetOf(window))
        return widget->isVisible();
    // A window of another process is known here only by the calls that named it.
    WindowState &s = state();
    QMutexLocker lock(&s.mutex);
    // placeWindowBelow() can put a 0 insertAfter into the list, so 0 has to be ruled out here.
    return window && s.zOrder.contains(window);
}

WId windowAbove(WId window)
{
    QList<WId> order;
    {
        WindowState &s = state();
        QMutexLocker lock(&s.mutex);
        // The search runs on a copy because isWindowVisible() may lock the same mutex, which would
        // deadlock if it were still held.
        order = s.zOrder;
    }
    // For an unlisted window indexOf gives -1, so i starts at -2 and the loop does not run.
    for (int i = order.indexOf(window) - 1; i >= 0; --i) {
        if (isWindowVisible(order.at(i)))
            return order.at(i);
    }
    return 0;
}

WId windowBelow(WId window)
{
    QList<WId> order;
    {
        WindowState &s = state();
        QMutexLocker lock(&s.mutex);
        order = s.zOrder;
    }
    const int index = order.indexOf(window);
    // Without this test, an unlisted window's -1 would start the search at index 0, the top
    // window.
    if (index < 0)
        return 0;
    for (int i = index + 1; i < order.size(); ++i) {
        if (isWindowVisible(order.at(i)))
            return order.at(i);
    }
    return 0;
}

DWORD lastWindowError()
{
    WindowState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.lastError;
}

QList<WindowOpRecord> recordedWindowOps()
{
    WindowState &s = state();
    QMutexLocker lock(&s.mutex);
    return s.records;
}

// Emptying the z-order also makes windows of other processes count as invisible again; the last
// error is kept.
void clearRecordedWindowOps()
{
    WindowState &s = state();
    QMutexLocker lock(&s.mutex);
    s.records.clear();
    s.zOrder.clear();
}

} // namespace win
