#pragma once

#include <QDialog>

// A dialog that the user drags by its top strip and that cannot be dragged off the screens.
class KEasyUiDragTitleDlg : public QDialog
{
    Q_OBJECT

public:
    explicit KEasyUiDragTitleDlg(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool dragging = false;
    QPoint pressOffset;
    int titleHeight;
};
