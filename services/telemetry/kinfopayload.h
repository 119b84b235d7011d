#pragma once

#include <QByteArray>
#include <QString>

// The collection server's payload coding: the bytes as one bit stream, least significant bit of
// the first byte first, cut into 6-bit groups (earliest bit lowest), each group one character of
// a table of 64 URL-query-safe characters; n bytes give (4n + 2) / 3 characters, no fill.
QString encodeInfoPayload(const QByteArray &bytes);

// The bytes back from a coded text; false for a character outside the table, a length no byte
// count gives, or set fill bits.
[[nodiscard]] bool decodeInfoPayload(const QString &text, QByteArray *bytes);
