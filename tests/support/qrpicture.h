#pragma once

#include <QString>

// Reading back the QR code a dialog shows.
namespace qrpicture {

// The text of the QR code in the picture file, read by zbarimg with a white quiet zone drawn
// around it and enlarged, as a small label's pixmap has neither; empty when zbarimg is missing,
// the picture unreadable or no code found.
QString decode(const QString &file);

} // namespace qrpicture
