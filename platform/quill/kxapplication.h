#pragma once

class QWidget;

// The shell's application services.
class KxApplication
{
public:
    // The host's current main window: the active top-level window, else the first visible
    // top-level main window; null when there is none.
    static QWidget *currentMainWindow();
};
