#pragma once

#include <QString>

class QWidget;

// Notices of the widget kit that dialogs of every floor above it show.

// Opens the folder of the path in the file manager, the file selected when it exists. When the
// folder is gone a message box over the parent says so and the result is false.
bool openFileLocation(QWidget *parent, const QString &path);
