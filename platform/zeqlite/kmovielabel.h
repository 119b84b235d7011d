#pragma once

#include <QLabel>

class QMovie;

// A label that plays an animation file; "res:/..." names a file among the host's resources.
class KMovieLabel : public QLabel
{
    Q_OBJECT

public:
    explicit KMovieLabel(const QString &fileName, QWidget *parent = nullptr);

    QString fileName() const;
    // Null when the file is no animation.
    QMovie *animation() const;

private:
    QString file;
    QMovie *movie = nullptr;
};
