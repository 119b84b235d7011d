#pragma once

#include <QString>

// Helpers of the folder-share dialogs, under the names their callers use.

// The account service's feedback page for the application name.
void feedbackUrl(const QString &appName);
