/*
 * Loads and scores each named picture in the order given, prints its line at once and, if asked,
 * saves all of them on one sheet. The column count is checked before any picture is loaded. A
 * picture that does not load is not an error: it prints "none" and keeps its place on the sheet.
 * main returns 0 when done, 1 when the sheet cannot be saved and 2 for bad arguments.
 */
#include "sheetpicture.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

// screen-sheet [--montage FILE] [--columns N] NAME=PICTURE...: prints "text-rows NAME N" for each
// picture ("text-rows NAME none" for one that does not load) and, with --montage, draws them all
// on one sheet.
int main(int argc, char **argv)
{
    // Draws into pictures only: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while this object is built, so the variable has to be set before.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Measures how much of each screenshot reads as text and draws a contact sheet."));
    parser.addHelpOption();
    const QCommandLineOption montageOption(QStringLiteral("montage"),
        QStringLiteral("Draw every picture with its name on one sheet, saved to FILE."),
        QStringLiteral("FILE"));
    const QCommandLineOption columnsOption(QStringLiteral("columns"),
        QStringLiteral("Pictures per row of the sheet."), QStringLiteral("N"), QStringLiteral("4"));
    parser.addOption(montageOption);
    parser.addOption(columnsOption);
    parser.addPositionalArgument(QStringLiteral("NAME=PICTURE"), QStringLiteral("A screenshot."));
    // Ends the program itself for --help or an unknown option.
    parser.process(app);

    bool columnsOk = false;
    const int columns = parser.value(columnsOption).toInt(&columnsOk);
    if (!columnsOk || columns < 1 || parser.positionalArguments().isEmpty()) {
        std::fprintf(
            stderr, "screen-sheet: NAME=PICTURE arguments are needed, --columns takes 1 or more\n");
        return 2;
    }
    QList<SheetPicture> pictures;
    for (const QString &argument : parser.positionalArguments()) {
        // The first equals sign splits, so a path may hold more of them: "a=b=c.png" is picture
        // "b=c.png" named "a".
        const int equals = argument.indexOf(QLatin1Char('='));
        // Refuses a missing sign (-1) and an empty name (0).
        if (equals <= 0) {
            std::fprintf(
                stderr, "screen-sheet: \"%s\" is not NAME=PICTURE\n", qPrintable(argument));
            return 2;
        }
        pictures.append(SheetPicture(argument.left(equals), argument.mid(equals + 1)));
        const SheetPicture &entry = pictures.last();
        if (entry.isLoaded())
            std::printf("text-rows %s %d\n", qPrintable(entry.name()), entry.textRows());
        else
            std::printf("text-rows %s none\n", qPrintable(entry.name()));
    }
    // The sheet is drawn only if the option was given.
    if (parser.isSet(montageOption)
        && !SheetPicture::montage(pictures, columns).save(parser.value(montageOption))) {
        std::fprintf(
            stderr, "screen-sheet: cannot save %s\n", qPrintable(parser.value(montageOption)));
        return 1;
    }
    return 0;
}
