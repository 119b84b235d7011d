/*
 * Draws an icon from a single file by wrapping an inner QIcon that is filled on demand. Painting,
 * measuring and the size query all go through ensureLoaded first, which also settles whether the
 * file is an SVG. Other pictures are passed straight to the inner icon, while SVG ones are
 * stretched to the exact size wanted.
 */
#include "core/kfiletypeiconengine.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

KFileTypeIconEngine::KFileTypeIconEngine(const QString &filePath)
    : filePath(filePath)
{ }

KFileTypeIconEngine::~KFileTypeIconEngine() = default;

void KFileTypeIconEngine::ensureLoaded()
{
    if (loaded)
        return;
    svg = filePath.endsWith(QLatin1String(".svg"));
    if (svg) {
        // An empty icon takes the SVG engine when an .svg file is added to it.
        innerIcon = QIcon();
    }
    // A leading colon marks a Qt resource path, which must stay as it is; other paths are made
    // absolute.
    const QString file
        = filePath.startsWith(QLatin1Char(':')) ? filePath : QFileInfo(filePath).absoluteFilePath();
    // The picture is loaded here only to learn its size, which is also the answer to the
    // available-sizes query.
    const QSize naturalSize = QPixmap(file).size();
    sizes.append(naturalSize);
    innerIcon.addFile(file, naturalSize, QIcon::Normal, QIcon::Off);
    loaded = true;
}

void KFileTypeIconEngine::paint(
    QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    ensureLoaded();
    if (svg) {
        // Goes through pixmap so that the drawing is stretched to fill rect; the inner icon's
        // paint would keep its proportions.
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
        return;
    }
    innerIcon.paint(painter, rect, Qt::AlignCenter, mode, state);
}

// The host's SVG icon kind ignores the aspect ratio; Qt's own keeps it, so SVG answers are
// stretched to the size asked for.
QSize KFileTypeIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    ensureLoaded();
    const QSize natural = innerIcon.actualSize(size, mode, state);
    // An empty or invalid size is passed on unchanged, so a missing picture isn't reported as
    // having the size asked for.
    return svg && natural.isValid() && !natural.isEmpty() ? size : natural;
}

QPixmap KFileTypeIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    ensureLoaded();
    const QPixmap picture = innerIcon.pixmap(size, mode, state);
    if (!svg || picture.isNull() || picture.size() == size)
        return picture;
    // A drawing twice as wide as high, asked for at 32x32, comes back as 32x16 and is stretched to
    // 32x32 here.
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void KFileTypeIconEngine::addFile(
    const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    innerIcon.addFile(fileName, size, mode, state);
}

QString KFileTypeIconEngine::key() const
{
    return QStringLiteral("KFileTypeIconEngine");
}

// The caller owns the copy. One made before loading reads the file itself when first used.
QIconEngine *KFileTypeIconEngine::clone() const
{
    auto *copy = new KFileTypeIconEngine(filePath);
    copy->innerIcon = innerIcon;
    copy->loaded = loaded;
    copy->svg = svg;
    return copy;
}

void KFileTypeIconEngine::virtual_hook(int id, void *data)
{
    switch (id) {
    case QIconEngine::AvailableSizesHook: {
        ensureLoaded();
        auto *argument = static_cast<QIconEngine::AvailableSizesArgument *>(data);
        argument->sizes = sizes;
        break;
    }
    // Needs no loading, as the name is the file name up to its first dot: "doc.big.svg" gives
    // "doc".
    case QIconEngine::IconNameHook:
        *static_cast<QString *>(data) = QFileInfo(filePath).baseName();
        break;
    default:
        QIconEngine::virtual_hook(id, data);
        break;
    }
}
