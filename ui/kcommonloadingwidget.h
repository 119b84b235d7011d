#pragma once

#include <QTimer>
#include <QWidget>

// The page a web dialog shows while its page loads: a white panel with the loading animation,
// built on its first show, and the dialog's load time-out.
class KCommonLoadingWidget : public QWidget
{
    Q_OBJECT

public:
    // The widget takes no parent: the dialog's stacked layout adopts it.
    explicit KCommonLoadingWidget(QWidget *dialog = nullptr);

    void restartTimeout(int msec);
    void stopTimeout();
    bool isTimeoutActive() const;
    bool isBuilt() const;

    void setVisible(bool visible) override;

signals:
    void sigTimeout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool built = false;
    QTimer timer;
};
