#pragma once

#include <QString>

class QWidget;

// Notices of the widget kit that dialogs of every floor above it show.

// Opens the folder of the path in the file manager, the file selected when it exists. When the
// folder is gone a message box over the parent says so and the result is false.
bool openFileLocation(QWidget *parent, const QString &path);

// A toast (kind 0 normal, 1 error) brought to the front on the screen of the active window (of
// the mouse pointer without one): x 0 centres it, y 0 puts it 5 below the screen's middle, any
// other y counts from the screen's top. It closes and deletes itself.
void showToast(int kind, const QString &text, int x, int y);
