#pragma once

#include <QListWidget>
#include <QTimer>

// A list that tells a single click (reported after the double-click interval) from a double
// click.
class KFitClickListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit KFitClickListWidget(QWidget *parent = nullptr);

    // The size of all rows together; the kit's scroll-bar style sizes its slider from it.
    QSize contentSize() const;

signals:
    void sigListItemClick(QListWidgetItem *item);
    void sigListItemDoubleClick(QListWidgetItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    void onListItemClick();

private:
    QTimer clickTimer;
    QPoint pressPos;
};
