#pragma once

#include <QWidget>

class QLabel;

// The message box's white title row: the product logo, the caption and a close button.
class KCommomHeadWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KCommomHeadWidget(QWidget *parent = nullptr);

signals:
    void closeBtnClicked();

private slots:
    void onCloseBtnClicked();

private:
    QLabel *logoLabel = nullptr;
    QLabel *titleLabel = nullptr;
};
