/*
 * Runs the gallery as a command-line check. Options are parsed and the scale is set first, then
 * KitGallery renders into the folder, and its problems go to stderr together with the warnings Qt
 * has raised since the start. The exit code is 2 for bad options or a folder that cannot be made,
 * 1 for a failed render or a Qt warning, otherwise 0.
 */
#include "kitgallery.h"

#include "zeqlite/klitestyle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QStringList qtWarnings;

void recordMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        qtWarnings.append(message);
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int main(int argc, char **argv)
{
    // Installed before QApplication exists, so warnings raised while it is constructed count too.
    qInstallMessageHandler(recordMessage);
    // Run as root or from a service there is often no session's runtime folder: the gallery
    // takes one of its own (0700) rather than have Qt warn that it falls back to a shared one.
    QTemporaryDir ownRuntime;
    // Has to precede QApplication. ownRuntime is declared before app, so its folder is removed
    // only after app is destroyed.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && ownRuntime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(ownRuntime.path()));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kit-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Renders every widget of the kit to DIR/<class>-<state>.png."));
    parser.addHelpOption();
    const QCommandLineOption outOption(
        QStringLiteral("out"), QStringLiteral("Folder of the pictures."), QStringLiteral("DIR"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
        QStringLiteral("Screen scale factor."), QStringLiteral("F"), QStringLiteral("1"));
    parser.addOption(outOption);
    parser.addOption(scaleOption);
    parser.process(app);

    bool scaleOk = false;
    const qreal scale = parser.value(scaleOption).toDouble(&scaleOk);
    if (!parser.isSet(outOption) || !scaleOk || scale <= 0) {
        std::fprintf(stderr, "kit-gallery: --out DIR is needed, --scale takes a factor above 0\n");
        return 2;
    }
    const QDir out(parser.value(outOption));
    // mkpath also makes missing parents and succeeds when the folder is already there.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "kit-gallery: cannot make %s\n", qPrintable(out.path()));
        return 2;
    }
    KLiteStyle::setDpiScaleForTest(scale);

    KitGallery gallery(out);
    const bool rendered = gallery.renderAll();
    for (const QString &problem : gallery.problems())
        std::fprintf(stderr, "kit-gallery: %s\n", qPrintable(problem));
    for (const QString &warning : qtWarnings)
        std::fprintf(stderr, "kit-gallery: Qt warning: %s\n", qPrintable(warning));
    std::printf("kit-gallery: %d pictures in %s\n", int(gallery.written().size()),
        qPrintable(out.absolutePath()));
    return rendered && qtWarnings.isEmpty() ? 0 : 1;
}
