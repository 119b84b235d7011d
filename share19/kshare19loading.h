#pragma once

#include <QWidget>

class KMovieLabel;

// The blue box with a spinner that stands in for the Create share button while it works.
class KShare19Loading : public QWidget
{
    Q_OBJECT
public:
    explicit KShare19Loading(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KMovieLabel *spinner = nullptr;
};
