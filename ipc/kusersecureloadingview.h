#pragma once

#include <QWidget>

// The white page with the loading animation that the identity dialog shows until its page is
// ready.
class KUserSecureLoadingView : public QWidget
{
    Q_OBJECT

public:
    explicit KUserSecureLoadingView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
