#pragma once

#include <QMenu>

class QWidgetAction;

// A white rounded popup menu with the kit's shadow. Opened from an anchor control, it does not
// reopen when that control is clicked to close it.
class KShareMenu : public QMenu
{
    Q_OBJECT

public:
    explicit KShareMenu(QWidget *parent = nullptr);

    // Positions and the anchor in global coordinates; null when the menu stayed closed.
    virtual QAction *execAtAnchor(const QPoint &position, const QRect &anchor);
    virtual QAction *execAt(const QPoint &position);
    QWidgetAction *addSeparatorAction();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QRect anchorRect;
    bool mayOpen = true;
    int radius;
};
