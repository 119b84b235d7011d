#pragma once

#include <QFont>

// The application font at a dpi-scaled pixel size given in design pixels.
QFont share19Font(int designPixels);
