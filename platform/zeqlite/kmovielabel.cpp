/*
 * Plays an animation file from construction on; with an empty path or a file that is no valid
 * animation the label stays empty and animation() returns null.
 */
#include "zeqlite/kmovielabel.h"

#include <QMovie>

KMovieLabel::KMovieLabel(const QString &fileName, QWidget *parent)
    : QLabel(parent)
    , file(fileName)
{
    QString path = fileName;
    // "res:/a.gif" becomes ":/a.gif", as mid(4) keeps the slash.
    if (path.startsWith(QLatin1String("res:/")))
        path = QLatin1Char(':') + path.mid(4);
    if (path.isEmpty())
        return;
    movie = new QMovie(path, QByteArray(), this);
    if (!movie->isValid()) {
        delete movie;
        movie = nullptr;
        return;
    }
    setScaledContents(true);
    setMovie(movie);
    movie->start();
}

QString KMovieLabel::fileName() const
{
    return file;
}

QMovie *KMovieLabel::animation() const
{
    return movie;
}
