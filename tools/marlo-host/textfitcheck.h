#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QTimer>

class QWidget;

// Finds the texts of the shown windows that are cut where they are drawn: a label or button
// narrower (or, wrapped, lower) than its text, a text outside its parents or the screen, or a
// text under another one. Each is printed once, on stdout, as
//   clipped-text: <window class>/<objectName or class> "<text>" needs <N> px, has <M> px
// A text whose tooltip is the same full text is taken as elided on purpose and not counted.
class TextFitCheck : public QObject
{
public:
    struct Clip
    {
        QString window;
        QString widget;
        QString text;
        int needsPx = 0;
        int hasPx = 0;
        // Where the text is on the screen: a clip counts once its text has stopped moving.
        QRect place;
    };

    // Takes the option off the command line; whether it was there.
    static bool takeOption(QStringList &arguments);
    // The option's line for --help.
    static QString helpText();
    // The cut texts of one window as it is laid out now.
    static QList<Clip> walk(QWidget *window);
    static QString line(const Clip &clip);

    // Without enabled nothing is watched and finish() changes nothing.
    explicit TextFitCheck(bool enabled);
    // Prints the count and the windows walked; the exit code: 3 when a text was cut and the run
    // itself succeeded.
    int finish(int exitCode);

private:
    void walkShownWindows();

    bool enabled = false;
    QTimer poll;
    // When each shown window was first seen: a window is walked once it has settled.
    QHash<QWidget *, qint64> firstSeenMs;
    // The clips of the previous walk, by line: a clip is reported when two walks agree.
    QHash<QString, QRect> candidates;
    QSet<QString> reported;
    // The classes of the windows walked, in the order first walked, for the closing line.
    QStringList walkedClasses;
};
