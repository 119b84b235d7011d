#pragma once

#include <QImage>
#include <QList>
#include <QString>

// One screenshot on the contact sheet: its name, its picture, and how much of it reads as text.
class SheetPicture
{
public:
    SheetPicture(const QString &name, const QString &path);

    QString name() const { return pictureName; }
    bool isLoaded() const { return !picture.isNull(); }
    const QImage &image() const { return picture; }
    // Rows of the picture's inside (its frame and shadow left out) that cross the background
    // and back several times, as a line of glyphs does; a frame, a rule or a flat panel does not.
    int textRows() const { return rowsOfText; }

    // Every picture in a grid of columns, each above its name, on white.
    [[nodiscard]] static QImage montage(const QList<SheetPicture> &pictures, int columns);

private:
    static int countTextRows(const QImage &image);

    QString pictureName;
    QImage picture;
    int rowsOfText = 0;
};
