#include "sheetpicture.h"

#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// The frame and shadow a window picture carries, left out of the measure.
const int frameMarginPx = 16;
// How far a pixel's grey must be from the background's to count as ink.
const int inkContrast = 60;
// Ink runs a row needs to read as a row of glyphs rather than a rule or an edge.
const int runsPerTextRow = 4;
// Size of one tile of the montage and the room for its name.
const int tileWidthPx = 360;
const int tileHeightPx = 300;
const int captionHeightPx = 24;
const int tileGapPx = 12;

int grey(QRgb pixel)
{
    return qGray(pixel);
}

// The commonest grey of the inside, taken as the background the text stands on.
int backgroundGrey(const QImage &image, const QRect &inside)
{
    QHash<int, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); x += 2)
            ++counts[grey(line[x])];
    }
    int best = 255;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

} // namespace

SheetPicture::SheetPicture(const QString &name, const QString &path)
    : pictureName(name)
    , picture(QImage(path).convertToFormat(QImage::Format_RGB32))
{
    rowsOfText = picture.isNull() ? 0 : countTextRows(picture);
}

int SheetPicture::countTextRows(const QImage &image)
{
    const QRect inside
        = image.rect().adjusted(frameMarginPx, frameMarginPx, -frameMarginPx, -frameMarginPx);
    if (inside.width() <= 0 || inside.height() <= 0)
        return 0;
    const int background = backgroundGrey(image, inside);
    int rows = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int runs = 0;
        bool inInk = false;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const bool ink = std::abs(grey(line[x]) - background) >= inkContrast;
            if (ink && !inInk)
                ++runs;
            inInk = ink;
        }
        if (runs >= runsPerTextRow)
            ++rows;
    }
    return rows;
}

QImage SheetPicture::montage(const QList<SheetPicture> &pictures, int columns)
{
    columns = std::max(1, std::min(columns, int(pictures.size())));
    const int rows = (int(pictures.size()) + columns - 1) / columns;
    const int cellWidth = tileWidthPx + tileGapPx;
    const int cellHeight = tileHeightPx + captionHeightPx + tileGapPx;
    QImage sheet(std::max(1, columns * cellWidth + tileGapPx),
        std::max(1, rows * cellHeight + tileGapPx), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < pictures.size(); ++i) {
        const SheetPicture &entry = pictures.at(i);
        const QPoint cell(
            tileGapPx + (i % columns) * cellWidth, tileGapPx + (i / columns) * cellHeight);
        const QRect tile(cell, QSize(tileWidthPx, tileHeightPx));
        if (entry.isLoaded()) {
            const QImage scaled
                = entry.image().size().boundedTo(tile.size()) == entry.image().size()
                ? entry.image()
                : entry.image().scaled(tile.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(tile.topLeft(), scaled);
        } else {
            painter.setPen(Qt::red);
            painter.drawRect(tile.adjusted(0, 0, -1, -1));
            painter.drawText(tile, Qt::AlignCenter, QStringLiteral("no picture"));
        }
        painter.setPen(Qt::black);
        const QRect caption(cell.x(), tile.bottom() + 1, tileWidthPx, captionHeightPx);
        painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(entry.name(), Qt::ElideMiddle, tileWidthPx));
    }
    return sheet;
}
