#pragma once

#include <QWidget>

class QLabel;
class QMovie;

// A white panel with an animation in its middle, shown while a page loads.
class KxCommonLoadingWidget : public QWidget
{
    Q_OBJECT

public:
    // "res:/..." names the animation among the host's resources (":/...").
    explicit KxCommonLoadingWidget(
        QWidget *parent = nullptr, const QString &animationPath = QString());

    QString animationPath() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString path;
    QLabel *label = nullptr;
    QMovie *movie = nullptr;
};
