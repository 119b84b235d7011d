#pragma once

#include <QByteArray>
#include <QString>

// A stand-in of an outside program (a messaging or mail client): an executable script that
// writes the arguments it was started with, one a line, to "<path>.args" (whole, by a rename).
class FakeClientProgram
{
public:
    // The path, or an empty text when the script could not be written.
    static QString write(const QString &path);
    // What the last start of the program wrote; empty before any.
    static QByteArray arguments(const QString &path);
};
