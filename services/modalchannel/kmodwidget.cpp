/*
 * Watches a window's native messages and reports its activation through modWidgetActive(). A
 * position change marks an activation as pending; it is reported at once when the frame turns
 * active in the foreground, or after a quiet spell on the timer when following is switched on and
 * a client is connected. onExitWidget() ends both paths for good.
 */
#include "services/modalchannel/kmodwidget.h"

#include "services/modalchannel/kmodallog.h"

#include "win/windowops.h"

#include <QKeyEvent>
#include <QTimer>

namespace {

constexpr int activationDebounceMsec = 200;

} // namespace

KModWidget::KModWidget(QWidget *parent)
    : QWidget(parent)
    , changingTimer(new QTimer(this))
{
    changingTimer->setSingleShot(true);
    connect(changingTimer, &QTimer::timeout, this, &KModWidget::onChangingTimeout);
}

KModWidget::~KModWidget()
{
    KModalLog::write(QStringLiteral("KModWidget::~KModWidget"));
}

void KModWidget::setFollowActivation(bool follow)
{
    followActivation = follow;
}

void KModWidget::setClientConnected(bool connected)
{
    clientConnected = connected;
}

void KModWidget::onChangingTimeout()
{
    if (!activationPending || exited)
        return;
    activateWindow();
    activationPending = false;
    emit modWidgetActive();
}

void KModWidget::onExitWidget()
{
    exited = true;
    KModalLog::write(QStringLiteral("KModWidget::onExitWidget"));
}

void KModWidget::keyPressEvent(QKeyEvent *event)
{
    // The timer is stopped first, so that it cannot activate a window that is closing.
    if (event->key() == Qt::Key_Escape) {
        changingTimer->stop();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool KModWidget::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    if (!exited && message && eventType == "windows_generic_MSG") {
        const auto *msg = static_cast<const win::MSG *>(message);
        handleWindowMessage(msg->message, msg->wParam);
    }
    // The message is only observed; the base class still decides what becomes of it.
    return QWidget::nativeEvent(eventType, message, result);
}

void KModWidget::handleWindowMessage(unsigned int message, quintptr wParam)
{
    if (message == win::WM_WINDOWPOSCHANGING) {
        activationPending = true;
    } else if (message == win::WM_NCACTIVATE && wParam == 1 && activationPending
        && win::foregroundWindow() == internalWinId()) {
        activationPending = false;
        emit modWidgetActive();
        return;
    }
    // Further messages restart the wait while an activation is pending: with messages at 0 and 150
    // ms the timer fires once, at 350 ms.
    if (activationPending && followActivation) {
        changingTimer->stop();
        if (clientConnected)
            changingTimer->start(activationDebounceMsec);
    }
}
