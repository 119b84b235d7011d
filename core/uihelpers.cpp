/*
 * Serves the user interface with window raising and placement, icons and text shortening.
 * File-type icons come from a table that maps suffixes to SVG resources, and each icon is made
 * once and shared by later calls; the shell functions draw on the system's image list instead.
 * fileIconDataUrl tries the host's icon first, then the shell's, and encodes the result. For
 * placement, keepOnScreens gathers the screen areas and keepWithin does the arithmetic on them.
 */
#include "core/uihelpers.h"

#include "core/hostapphelpers.h"
#include "core/suiteextensions.h"
#include "hux/huxdirs.h"
#include "core/fileicons.h"
#include "win/shellimagelist.h"
#include "win/windowops.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QLibrary>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <mutex>

namespace {

// The host's resource scheme "res:" names the resources registered from the module's package.
QString resourceFile(const QString &file)
{
    // "res:/res/fileicon/txt.svg" becomes ":/res/fileicon/txt.svg", the form Qt uses for its
    // resources.
    if (file.startsWith(QLatin1String("res:")))
        return QLatin1Char(':') + file.mid(4);
    return file;
}

QStringList suffixList(std::initializer_list<const char *> suffixes)
{
    QStringList parts;
    for (const char *suffix : suffixes)
        parts.append(QString::fromLatin1(suffix));
    // Joining and splitting again means that an entry which itself holds semicolons would count as
    // several suffixes.
    return parts.join(QLatin1Char(';')).split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

// Sizes the icon cache and must equal the number of table rows; a row added to the table needs
// this raised, or its cache slot lies outside the arrays.
constexpr int fileTypeIconRows = 13;

// One row of the suffix table. A Picture row leaves its suffix list empty, because isPictureSuffix
// decides for it.
struct FileTypeIconEntry
{
    enum Match { Exact, IgnoreCase, Picture };
    Match match;
    QStringList suffixes;
    QString file;
};

const QList<FileTypeIconEntry> &fileTypeIconEntries()
{
    using namespace suiteext;
    // The rows are searched from the top and the first match wins, so a suffix listed in an
    // earlier row never reaches the picture row.
    static const QList<FileTypeIconEntry> entries = {
        { FileTypeIconEntry::Exact, suffixList({ "txt" }), QStringLiteral("txt.svg") },
        { FileTypeIconEntry::Exact, suffixList({ "ofd" }), QStringLiteral("ofd.svg") },
        { FileTypeIconEntry::IgnoreCase,
            suffixList({ writerDocument, writerTemplate, "doc", "docx", "dot", "docm" }),
            QStringLiteral("orvix.svg") },
        { FileTypeIconEntry::IgnoreCase,
            suffixList({ presentationDocument, presentationTemplate, presentationFormat, "pptx",
                "ppt", "pptm", "ppsx", "pps", "ppsm", "potx", "pot", "potm", "wpd", "uof" }),
            QStringLiteral("dekk.svg") },
        { FileTypeIconEntry::IgnoreCase,
            suffixList({ spreadsheetDocument, spreadsheetTemplate, spreadsheetFormat, "xls", "xlsx",
                "xlsm", "xlsb", "xlam", "xltx", "xltm", "xls", "xlt", "xla", "xlw", "csv" }),
            QStringLiteral("tabo.svg") },
        { FileTypeIconEntry::IgnoreCase, suffixList({ "pdf" }), QStringLiteral("pdf.svg") },
        { FileTypeIconEntry::IgnoreCase, suffixList({ "7z", "zip", "rar" }),
            QStringLiteral("zip.svg") },
        { FileTypeIconEntry::Exact, suffixList({ "pof" }), QStringLiteral("mind.svg") },
        { FileTypeIconEntry::Exact, suffixList({ "pom" }), QStringLiteral("flow.svg") },
        { FileTypeIconEntry::Exact, suffixList({ outline1, outline2 }),
            QStringLiteral("outline.svg") },
        { FileTypeIconEntry::Exact, suffixList({ table }), QStringLiteral("table.svg") },
        { FileTypeIconEntry::Exact, suffixList({ form }), QStringLiteral("form.svg") },
        { FileTypeIconEntry::Picture, QStringList(), QStringLiteral("pic.svg") },
    };
    Q_ASSERT(entries.size() == fileTypeIconRows);
    return entries;
}

// One icon per table row, each made on its first use.
QIcon cachedFileTypeIcon(int row)
{
    static QIcon icons[fileTypeIconRows];
    // Each row has its own flag, so making one icon neither marks nor holds up another. The row
    // must be a valid table index.
    static std::once_flag made[fileTypeIconRows];
    std::call_once(made[row], [row] {
        icons[row] = makeSvgIcon(
            QStringLiteral("res:/res/fileicon/") + fileTypeIconEntries().at(row).file);
    });
    return icons[row];
}

QPixmap shellIconAt(int index)
{
    // No COM apartment is needed for the image list on this platform.
    if (index < 0)
        return QPixmap();
    return win::shellExtraLargeImage(index);
}

// The non-empty area closest to point, or null when there is none.
const QRect *nearestArea(const QPoint &point, const QVector<QRect> &areas)
{
    // The answer points into the caller's vector and is good only as long as that vector is
    // unchanged.
    const QRect *nearest = nullptr;
    qint64 nearestSquared = 0;
    for (const QRect &area : areas) {
        if (area.isEmpty())
            continue;
        // Zero when the point lies within the area's span, else the distance to the nearer edge:
        // for x from 0 to 99 and a point at 150 it is the larger of -150 and 51.
        const qint64 dx = qMax(qMax(area.left() - point.x(), point.x() - area.right()), 0);
        const qint64 dy = qMax(qMax(area.top() - point.y(), point.y() - area.bottom()), 0);
        // Squared distances order the areas just as well and need no root. With equal distances
        // the earlier area stays.
        if (!nearest || dx * dx + dy * dy < nearestSquared) {
            nearest = &area;
            nearestSquared = dx * dx + dy * dy;
        }
    }
    return nearest;
}

} // namespace

void raiseWindow(QWidget *widget)
{
    if (!widget)
        return;
    // internalWinId does not create a native window, whereas winId would; a widget without one is
    // only activated.
    const WId window = widget->internalWinId();
    if (window) {
        // Topmost is set just for the activation, which lifts the window above the others without
        // keeping it there.
        win::setWindowTopmost(window, true);
        widget->activateWindow();
        win::setWindowTopmost(window, false);
        return;
    }
    widget->activateWindow();
}

QRect screensAvailableArea()
{
    QRect area;
    // The union is the bounding rectangle, so it can cover spots that no screen shows. A 1920x1080
    // screen beside a 1280x720 one gives 3200x1080.
    for (const QScreen *screen : QGuiApplication::screens())
        area |= screen->availableGeometry();
    return area;
}

QPoint keepOnScreens(const QRect &wanted)
{
    QVector<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return keepWithin(wanted, areas);
}

QPoint keepWithin(const QRect &wanted, const QVector<QRect> &areas)
{
    const QRect *home = nullptr;
    qint64 mostSharedPixels = 0;
    for (const QRect &area : areas) {
        const QRect shared = area & wanted;
        // Areas that do not overlap share an empty rectangle and count 0, which never beats the
        // start value. With equal shares the earlier area stays.
        const qint64 sharedPixels = qint64(shared.width()) * shared.height();
        if (sharedPixels > mostSharedPixels) {
            mostSharedPixels = sharedPixels;
            home = &area;
        }
    }
    // The window lies outside all areas, so the one nearest to its centre takes it in.
    if (!home)
        home = nearestArea(wanted.center(), areas);
    // Without a usable area the wanted position stands.
    if (!home)
        return wanted.topLeft();
    // QRect's right edge is left + width - 1, hence the + 1. In an area from 0 to 1919, a window
    // 400 wide wanted at 1800 moves to 1520. One 2000 wide would get -80, and the outer qMax puts
    // it at 0, so an oversized window keeps its top left corner visible.
    return QPoint(qMax(home->left(), qMin(wanted.left(), home->right() + 1 - wanted.width())),
        qMax(home->top(), qMin(wanted.top(), home->bottom() + 1 - wanted.height())));
}

QIcon makeSvgIcon(const QString &file)
{
    // An empty icon takes the SVG engine when an .svg file is added to it.
    QIcon icon;
    icon.addFile(resourceFile(file), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

// The files answer for the normal, hovered and selected look of one icon, all in the Off state.
QIcon makeStateSvgIcon(
    const QString &normalFile, const QString &activeFile, const QString &selectedFile)
{
    QIcon icon;
    icon.addFile(resourceFile(normalFile), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(resourceFile(activeFile), QSize(), QIcon::Active, QIcon::Off);
    icon.addFile(resourceFile(selectedFile), QSize(), QIcon::Selected, QIcon::Off);
    return icon;
}

QPixmap svgPixmap(const QString &file, const QSize &size)
{
    return makeSvgIcon(file).pixmap(size, QIcon::Normal, QIcon::Off);
}

QIcon fileTypeIcon(const QFileInfo &file)
{
    const QString suffix = file.suffix();
    const QList<FileTypeIconEntry> &entries = fileTypeIconEntries();
    for (int row = 0; row < entries.size(); ++row) {
        const FileTypeIconEntry &entry = entries.at(row);
        bool matches = false;
        // Case counts only for Exact rows: "PDF" finds its row, "TXT" does not find the txt one.
        switch (entry.match) {
        case FileTypeIconEntry::Exact:
            matches = entry.suffixes.contains(suffix, Qt::CaseSensitive);
            break;
        case FileTypeIconEntry::IgnoreCase:
            matches = entry.suffixes.contains(suffix, Qt::CaseInsensitive);
            break;
        case FileTypeIconEntry::Picture:
            matches = isPictureSuffix(suffix);
            break;
        }
        if (matches)
            return cachedFileTypeIcon(row);
    }
    // A null icon tells the caller that the table does not know the suffix.
    return QIcon();
}

QPixmap shellIconForExtension(const QString &path)
{
    return shellIconAt(win::shellImageIndexByAttributes(path));
}

QPixmap shellIconForFile(const QString &path)
{
    return shellIconAt(win::shellImageIndexByItem(path));
}

QByteArray fileIconDataUrl(
    const QString &filePath, const QString &shellPath, const QString &appName)
{
    // Only the part of the application name before the first colon picks the default suffix.
    const QString defaultSuffix = defaultSuffixForApp(appName.section(QLatin1Char(':'), 0, 0));
    // The default steps in only for a file without a suffix of its own; otherwise the file's
    // suffix decides.
    const bool useDefault = QFileInfo(filePath).suffix().isEmpty() && !defaultSuffix.isEmpty();
    const QIcon icon = iconForFile(useDefault ? defaultSuffix : filePath);

    // Lengths are given at 96 DPI, where the scale factor is one.
    const QSize size(24, 24);
    QPixmap pixmap;
    if (!icon.isNull()) {
        pixmap = icon.pixmap(size, QIcon::Normal, QIcon::Off);
    } else {
        // The shell's picture can be larger than wanted, so it is scaled to fit 24x24 with its
        // proportions kept.
        pixmap = shellIconForExtension(shellPath);
        if (!pixmap.isNull())
            pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    // With a null pixmap nothing is written, and the answer is the prefix alone.
    pixmap.save(&buffer, "png");
    return QByteArrayLiteral("data:image/png;base64,") + bytes.toBase64();
}

QByteArray imageFileToPngBase64(const QString &path)
{
    if (path.isEmpty())
        return QByteArray();
    // Any format Qt can read is accepted and written anew as PNG. The answer carries no data-URL
    // prefix, unlike that of fileIconDataUrl.
    const QImage image(path);
    if (image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    image.save(&buffer, "PNG");
    return bytes.toBase64();
}

void loadDebugConsole(QObject *parent)
{
    // The parent owns the QLibrary object, but deleting that object does not unload the library. A
    // failed load is not reported.
    auto *library = new QLibrary(hux::dirs::frameworks(QStringLiteral("quibra")), parent);
    library->load();
}

QString elidedTextForWidget(
    QWidget *widget, const QString &text, int maxWidth, Qt::TextElideMode mode)
{
    if (!widget)
        return text;
    const QFontMetrics metrics(widget->font());
    // A text exactly as wide as the limit is kept whole. Widths are measured in the widget's own
    // font, so without a widget the text is returned unshortened.
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return text;
    return metrics.elidedText(text, mode, maxWidth);
}
