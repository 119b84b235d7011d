#pragma once

#include <QString>

// Helpers of the folder-share dialogs, under the names their callers use.

// A notice that closes itself after 2000 ms (kind 0 success, 1 error). x 0 centres it on the
// screen of the active window (of the mouse pointer without one); y 0 puts it at that screen's
// middle, any other y counts from the screen's top.
void showToast(int kind, const QString &text, int x, int y);

// The account service's feedback page for the application name.
void feedbackUrl(const QString &appName);
