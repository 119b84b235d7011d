#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

class QObject;
class QWidget;

// Small helpers that many dialogs share: windows, SVG icons, file-type icons and their PNG
// encodings for web pages, and the host's debug console.

void raiseWindow(QWidget *widget);

// The union of the screens' available areas; empty without a screen.
QRect screensAvailableArea();

// Where wanted's top-left goes so that it lies wholly within the available area of the screen it
// mostly lies on (off every screen: the nearest one), moved and never shrunk; one larger than
// that area keeps to the area's top-left. Without a screen wanted stays where it is.
[[nodiscard]] QPoint keepOnScreens(const QRect &wanted);
// The same among the given areas, one a screen.
[[nodiscard]] QPoint keepWithin(const QRect &wanted, const QVector<QRect> &areas);

// text unchanged when it fits in maxWidth pixels of the widget's font, else elided with mode.
QString elidedTextForWidget(
    QWidget *widget, const QString &text, int maxWidth, Qt::TextElideMode mode);

// Files may be given in the host's resource scheme ("res:/res/...").
QIcon makeSvgIcon(const QString &file);
QIcon makeStateSvgIcon(
    const QString &normalFile, const QString &activeFile, const QString &selectedFile);
QPixmap svgPixmap(const QString &file, const QSize &size);

// Made once per process and handed out as copies; an empty icon for unknown suffixes.
QIcon fileTypeIcon(const QFileInfo &file);

QPixmap shellIconForExtension(const QString &path);
QPixmap shellIconForFile(const QString &path);

// "data:image/png;base64,..." of the icon for the file, or empty when it cannot be encoded.
QByteArray fileIconDataUrl(
    const QString &filePath, const QString &shellPath, const QString &appName);
QByteArray imageFileToPngBase64(const QString &path);

void loadDebugConsole(QObject *parent);
