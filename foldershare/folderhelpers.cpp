#include "foldershare/folderhelpers.h"

#include "core/pageurls.h"
#include "core/uihelpers.h"
#include "zeqlite/klitestyle.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QScreen>
#include <QTimer>

void showToast(int kind, const QString &text, int x, int y)
{
    auto *toast = new QLabel(text);
    toast->setObjectName(QStringLiteral("marloToast"));
    toast->setProperty("toastKind", kind);
    toast->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    toast->setAttribute(Qt::WA_DeleteOnClose);
    toast->setAttribute(Qt::WA_ShowWithoutActivating);
    const int padding = int(KLiteStyle::dpiScaled(12));
    toast->setContentsMargins(padding, padding / 2, padding, padding / 2);
    toast->setStyleSheet(kind == 1
            ? QStringLiteral("QLabel { background: #FFF1F0; color: #E0312E; border-radius: 4px; }")
            : QStringLiteral("QLabel { background: #FFFFFF; color: #333333; border-radius: 4px; }"));
    toast->adjustSize();

    const QWidget *active = QApplication::activeWindow();
    const QPoint anchor = active ? active->frameGeometry().center() : QCursor::pos();
    if (QScreen *screen = QGuiApplication::screenAt(anchor)) {
        const QRect area = screen->geometry();
        const int left = x == 0 ? area.left() + (area.width() - toast->width()) / 2 : x;
        const int top = y == 0 ? area.top() + area.height() / 2 + int(KLiteStyle::dpiScaled(5))
                               : area.top() + y;
        toast->move(left, top);
    }
    toast->show();
    raiseWindow(toast);
    QTimer::singleShot(2000, toast, &QWidget::close);
}

void feedbackUrl(const QString &appName)
{
    openFeedbackPage(appName);
}
