#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QVariant>

// Objects kept on the application object under a property name, so that every copy of the
// module loaded into the process finds the same one.

// The object kept under name; null without an application or before one is kept.
inline QObject *appHeldObject(const char *name)
{
    QCoreApplication *app = QCoreApplication::instance();
    return app ? app->property(name).value<QObject *>() : nullptr;
}

// The object of type T kept under name, made on first use by make(application), which becomes
// its parent; null without an application.
template <typename T, typename Make> T *appHeldInstance(const char *name, Make make)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (QObject *held = appHeldObject(name))
        return qobject_cast<T *>(held);
    T *object = make(app);
    app->setProperty(name, QVariant::fromValue<QObject *>(object));
    return object;
}
