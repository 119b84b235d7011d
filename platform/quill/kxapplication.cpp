/*
 * Looks for a main window through QApplication on each call and keeps no pointer.
 */
#include "quill/kxapplication.h"

#include <QApplication>
#include <QMainWindow>

QWidget *KxApplication::currentMainWindow()
{
    // An active dialog fails this cast, so the search continues below.
    if (auto *active = qobject_cast<QMainWindow *>(QApplication::activeWindow()))
        return active;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(widget) && widget->isVisible())
            return widget;
    }
    return nullptr;
}
