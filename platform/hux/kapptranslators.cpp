/*
 * Loads translation files, installs them on the application and records them under a tag. The
 * manager is the parent of each translator, so they live no longer than it does.
 */
#include "hux/kapptranslators.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

KAppTranslators::KAppTranslators(QObject *parent)
    : QObject(parent)
{ }

bool KAppTranslators::installTranslation(
    KAppTranslators *translator, const QString &dir, const QStringList &names, const QString &tag)
{
    if (!translator || !QCoreApplication::instance())
        return false;
    bool any = false;
    for (const QString &name : names) {
        auto *file = new QTranslator(translator);
        if (!file->load(QLocale(), name, QStringLiteral("_"), dir, QStringLiteral(".qm"))
            || !QCoreApplication::installTranslator(file)) {
            // Without this, a failed translator would stay a child of the manager.
            delete file;
            continue;
        }
        translator->installed.insert(tag, file);
        any = true;
    }
    return any;
}
