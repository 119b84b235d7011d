#pragma once

#include <QWidget>

// The widget of a web-view container: the page is shown inside it.
class KxWebView : public QWidget
{
    Q_OBJECT

public:
    explicit KxWebView(QWidget *parent = nullptr);

    // The widget that renders the page, placed to fill this one; null without rendering.
    void setContentWidget(QWidget *content);
    QWidget *contentWidget() const;

signals:
    // The page's render process ended abnormally; the argument is its exit code.
    void renderProcAbnormalTerminate(int exitCode);
    // A key went down or up inside the view, as a window message (0x0100 down, 0x0101 up) with
    // the virtual key code.
    void keyMessage(unsigned int message, unsigned int virtualKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);
    void reportKey(QObject *receiver, QEvent *event);

    QWidget *content = nullptr;
};
