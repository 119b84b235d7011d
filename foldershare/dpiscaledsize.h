#pragma once

class QWidget;

// When both are non-zero, fixes the widget at that size, dpi-scaled, unless it already has it.
void setDpiScaledFixedSize(QWidget *widget, int width, int height);
