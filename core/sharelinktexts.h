#pragma once

#include <QPixmap>
#include <QString>

// The share-link rules that every share dialog applies the same way: the entry-source query of
// a link, the link's QR picture and the command line that tells the cloud box a link was made.

// How one dialog family reads the entry source: whether "topRightShare" joins the first group,
// whether the cloud-disk group is searched as one text (so a part of a name matches), and the
// query's last digit.
struct ShareQueryRule
{
    bool withTopRightShare = false;
    bool cloudDiskBySubstring = false;
    int lastDigit = 0;
};

// The entry-source code of a share link (1 to 6), 0 for an entry without one; case-sensitive.
[[nodiscard]] int shareEntryCode(const QString &entry, const ShareQueryRule &rule);

// "?f=1<code><lastDigit>" for an entry with a code, else "?f=101".
[[nodiscard]] QString shareSourceQuery(const QString &entry, const ShareQueryRule &rule);

// The QR code of text (UTF-8, smallest version, level L, 8-bit mode) as black modules on white,
// scaled to dpi-scaled designSide pixels square; a null pixmap when the encoder makes no symbol.
[[nodiscard]] QPixmap shareQrPixmap(const QString &text, int designSide);

// "/InsertLinkCreateDocMsg_NewShare=" and the Base64 of "fileId@@@@fileName@@@@groupId@@@@link".
[[nodiscard]] QString shareCreatedCommandLine(
    const QString &fileId, const QString &fileName, const QString &groupId, const QString &link);
