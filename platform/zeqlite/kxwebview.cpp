/*
 * Shows the rendering widget across the whole view and turns key events inside it into keyMessage
 * signals. Keys go to the focused widget, so the view filters events of itself, the content and
 * the widgets below it, including later ones. Events are only observed, and the page still
 * receives them.
 */
#include "zeqlite/kxwebview.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// The window-message key code of a Qt key; 0 for keys nobody listens to.
unsigned int virtualKeyOf(int key)
{
    if (key == Qt::Key_Escape)
        return 27;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return 13;
    if (key == Qt::Key_Tab)
        return 9;
    if (key == Qt::Key_Backspace)
        return 8;
    if (key == Qt::Key_Space)
        return 32;
    // F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return 112 + (key - Qt::Key_F1);
    // Qt's values for digits and capital letters equal the window-message codes, such as 65 for A.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<unsigned int>(key);
    return 0;
}

} // namespace

KxWebView::KxWebView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    installEventFilter(this);
}

void KxWebView::setContentWidget(QWidget *value)
{
    content = value;
    if (!content)
        return;
    layout()->addWidget(content);
    // Focus given to the view goes on to the content, which is how the container's focusInWebView
    // reaches the page.
    setFocusProxy(content);
    watch(content);
}

QWidget *KxWebView::contentWidget() const
{
    return content;
}

void KxWebView::watch(QObject *object)
{
    // Qt keeps a repeated filter once, so watching a widget again does not double its reports.
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            watch(child);
    }
}

void KxWebView::reportKey(QObject *receiver, QEvent *event)
{
    // An unused key travels up to the parents; only its first receiver reports it.
    QWidget *focus = QApplication::focusWidget();
    // The view counts as first only when focus is absent or outside it. A key passed up from a
    // focused child is therefore skipped here.
    const bool first = receiver == focus || (receiver == this && (!focus || !isAncestorOf(focus)));
    auto *key = static_cast<QKeyEvent *>(event);
    const unsigned int code = virtualKeyOf(key->key());
    // Auto-repeat is dropped, so a held key gives one down and one up.
    if (!first || code == 0 || key->isAutoRepeat())
        return;
    emit keyMessage(event->type() == QEvent::KeyPress ? 0x0100u : 0x0101u, code);
}

bool KxWebView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded && watched != this) {
        // The rendering widget appears only once the page starts; it gets the keys then.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child && child->isWidgetType())
            watch(child);
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        reportKey(watched, event);
    }
    return QWidget::eventFilter(watched, event);
}
