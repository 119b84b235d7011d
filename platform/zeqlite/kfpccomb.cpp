/*
 * Loads boolean configuration values from fpccomb.ini and tells watchers when loading is done. If
 * the file says the component is already initialised, the constructor loads the data; otherwise
 * the data stay empty and watches queue up until finishInit(). Watchers are called through the
 * event loop, so a receiver's thread needs one running.
 */
#include "zeqlite/kfpccomb.h"

#include "win/hosthome.h"

#include <QMetaObject>
#include <QSettings>

namespace {

QString storeFile()
{
    return win::hostHomeFile(QStringLiteral("fpccomb.ini"));
}

bool isBooleanText(const QString &text)
{
    static const QStringList booleans { QStringLiteral("true"), QStringLiteral("false"),
        QStringLiteral("1"), QStringLiteral("0") };
    return booleans.contains(text.trimmed().toLower());
}

} // namespace

KFpccomb *KFpccomb::getInstance()
{
    // Decided once, on the first call: a later change to "fpccomb/absent" has no effect in this
    // process, and a null result stays null.
    static KFpccomb *component = [] {
        QSettings store(storeFile(), QSettings::IniFormat);
        if (store.value(QStringLiteral("fpccomb/absent"), false).toBool())
            return static_cast<KFpccomb *>(nullptr);
        return new KFpccomb;
    }();
    return component;
}

KFpccomb::KFpccomb()
{
    QSettings store(storeFile(), QSettings::IniFormat);
    initFinished = store.value(QStringLiteral("state/inited"), true).toBool();
    if (initFinished)
        reload();
}

KFpccomb::~KFpccomb()
{
    qDeleteAll(data);
}

bool KFpccomb::hasInitFinished() const
{
    return initFinished;
}

void KFpccomb::addInitFinishedWatch(QObject *receiver, const char *method)
{
    if (!receiver || !method || !*method)
        return;
    // SLOT() and SIGNAL() texts carry a one-digit code before the name.
    QByteArray text(method);
    // invokeMethod() takes the bare method name, so the code digit and the argument list are cut
    // off: "1onInited(qint64)" becomes "onInited".
    if (text.at(0) >= '0' && text.at(0) <= '9')
        text.remove(0, 1);
    const int bracket = text.indexOf('(');
    if (bracket > 0)
        text.truncate(bracket);
    const Watch watch { receiver, text };
    // A late watcher is never stored, so a later finishInit() does not call it again; it receives
    // 0 as the value.
    if (initFinished) {
        QMetaObject::invokeMethod(
            receiver, watch.method.constData(), Qt::QueuedConnection, Q_ARG(qlonglong, 0));
        return;
    }
    watches.append(watch);
}

KFpccomb::ConfigurationData *KFpccomb::getData(int dataId)
{
    return data.value(dataId, nullptr);
}

void KFpccomb::finishInit(qint64 value)
{
    initFinished = true;
    reload();
    // Watches are removed as they are served, so each is called once even if finishInit() runs
    // again. Receivers destroyed meanwhile have become null and are skipped.
    const QList<Watch> pending = watches;
    watches.clear();
    for (const Watch &watch : pending) {
        if (watch.receiver)
            QMetaObject::invokeMethod(watch.receiver, watch.method.constData(),
                Qt::QueuedConnection, Q_ARG(qlonglong, value));
    }
}

void KFpccomb::reload()
{
    // Frees every entry, so pointers from getData() must be fetched again after finishInit().
    qDeleteAll(data);
    data.clear();
    QSettings store(storeFile(), QSettings::IniFormat);
    for (const QString &group : store.childGroups()) {
        bool ok = false;
        // Base 16 accepts the "0x" prefix: "0x3041" gives 12353. Groups such as "state" and
        // "fpccomb" are not hexadecimal and are skipped.
        const int id = group.toInt(&ok, 16);
        if (!ok)
            continue;
        auto *child = new ConfigurationData;
        store.beginGroup(group);
        for (const QString &key : store.childKeys()) {
            const QString text = store.value(key).toString();
            // A text such as "maybe" converts to true but is marked invalid, so callers check
            // isValid() before toBool().
            child->values.insert(key, Value(QVariant(text).toBool(), isBooleanText(text)));
        }
        store.endGroup();
        auto *entry = new ConfigurationData;
        // The entry's destructor deletes its children, so deleting the entry frees this one too.
        entry->childs.append(child);
        data.insert(id, entry);
    }
}
