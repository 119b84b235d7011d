#pragma once

#include <QWidget>

class KMovieLabel;

// A white panel with a small loading animation in its middle.
class KShareLoadingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KShareLoadingWidget(QWidget *parent = nullptr);

private:
    KMovieLabel *movieLabel = nullptr;
};
