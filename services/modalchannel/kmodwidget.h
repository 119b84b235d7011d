/*
 * Declares a widget that boils native window messages down to one activation signal. Its owner
 * sets the two flags, and calls onExitWidget() before closing it so that closing is not taken for
 * an activation.
 */
#pragma once

#include <QWidget>

class QTimer;

// The invisible blocker that keeps an owner window from taking input while its pair lives.
class KModWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KModWidget(QWidget *parent = nullptr);
    ~KModWidget() override;

    void setFollowActivation(bool follow);
    void setClientConnected(bool connected);

signals:
    void modWidgetActive();

public slots:
    void onChangingTimeout();
    void onExitWidget();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    void handleWindowMessage(unsigned int message, quintptr wParam);

    QTimer *changingTimer = nullptr;
    // Set by a position change, cleared once the activation has been reported.
    bool activationPending = false;
    bool followActivation = false;
    bool exited = false;
    bool clientConnected = false;
};
