#pragma once

#include "win/wintypes.h"

#include <QList>
#include <QString>
#include <qwindowdefs.h>

namespace win {

// The Windows message numbers the modal blocker watches.
constexpr unsigned int WM_WINDOWPOSCHANGING = 0x0046;
constexpr unsigned int WM_NCACTIVATE = 0x0086;

// The fields of a native message that the blocker reads.
struct MSG
{
    WId hwnd = 0;
    unsigned int message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;
};

// One window call as the add-on made it; tests read the list.
struct WindowOpRecord
{
    QString op;
    WId window = 0;
    WId other = 0;
};

// SetWindowPos(window, insertAfter) without moving, sizing, activating or position messages.
void placeWindowBelow(WId window, WId insertAfter);
// Restacks window directly below sibling on the display itself (the X server when Qt draws
// there), not recorded; true when done or when the display has no stacking of its own, false
// when the display refused it (a window not created there yet).
[[nodiscard]] bool stackDirectlyBelow(WId window, WId sibling);
// The same for two windows the display already has, without waiting for its answer.
void stackBelow(WId window, WId sibling);
// SetWindowPos with HWND_TOPMOST / HWND_NOTOPMOST.
void setWindowTopmost(WId window, bool topmost);
bool setForegroundWindow(WId window);
bool setFocusWindow(WId window);
WId foregroundWindow();
bool isWindow(WId window);
bool isWindowVisible(WId window);
// The nearest visible window above / below in this stand-in's z-order, 0 when none.
WId windowAbove(WId window);
WId windowBelow(WId window);
// GetWindowTextW with room for maxChars characters including the terminator; empty for an
// unknown window.
QString windowText(WId window, int maxChars);
// SwitchToThisWindow: brings the window to the front (recorded).
void switchToThisWindow(WId window, bool altTab);
// GetLastError of the last call here that was given no window.
DWORD lastWindowError();

QList<WindowOpRecord> recordedWindowOps();
void clearRecordedWindowOps();

} // namespace win
