/*
 * Finds or creates the strategy and the task manager of a page key, in maps reached through
 * properties of the application object. The two public getters hand their property name and log
 * texts to getOrCreate, which makes the map together with its first entry or adds an entry for a
 * new key. New objects are children of the application and get its quit signal.
 */
#include "ui/preload/preloadregistry.h"

#include "hux/huxproduct.h"
#include "ui/preload/kpreloadstrategy.h"
#include "ui/preload/kpreloadtaskmanager.h"
#include "ui/preload/preloadlog.h"
#include "zeqlite/kxloggerlite.h"

#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QVariant>

namespace {

// Every copy of the module reads and writes the maps with this one layout.
template <typename T> using Registry = QMap<QString, QPointer<T>>;

template <typename T>
T *createEntry(QCoreApplication *application, Registry<T> &registry, const QString &pageKey)
{
    // The application owns the object; the map's QPointer only watches it and turns null when it
    // is deleted.
    T *object = new T(application);
    registry.insert(pageKey, object);
    QObject::connect(application, &QCoreApplication::aboutToQuit, object, &T::onQuitRelease);
    return object;
}

template <typename T>
T *getOrCreate(const char *propertyName, const QString &pageKey, const QString &emptyText,
    const QString &deadEntryText)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || pageKey.isEmpty())
        return nullptr;
    const QVariant property = application->property(propertyName);
    // An unset property converts to nothing and gives null. The cast from void pointer is
    // unchecked, so each property name must stay tied to one type T.
    auto *registry = property.canConvert<void *>()
        ? static_cast<Registry<T> *>(property.value<void *>())
        : nullptr;
    if (!registry) {
        // Created once per process and never freed: other copies of the module may hold it.
        registry = new Registry<T>();
        // The map gets its first entry before it is published, so the emptiness test below does
        // not meet a map that is still being set up.
        T *object = createEntry(application, *registry, pageKey);
        application->setProperty(propertyName, QVariant::fromValue<void *>(registry));
        return object;
    }
    if (registry->isEmpty()) {
        KxLoggerLite::writeInfo(preload::moduleLogTag, emptyText);
        return nullptr;
    }
    const auto entry = registry->constFind(pageKey);
    if (entry != registry->constEnd()) {
        // A dead entry is not replaced: once a key's object has been deleted, later calls for that
        // key get null, not a fresh object.
        if (T *object = entry.value().data())
            return object;
        KxLoggerLite::writeInfo(preload::moduleLogTag, deadEntryText.arg(pageKey));
        return nullptr;
    }
    KxLoggerLite::writeInfo(preload::moduleLogTag,
        QStringLiteral("preloadStrategyMap not  contains key %1").arg(pageKey));
    // With a map made for key "a", a first call for "b" ends here and adds a second entry; the
    // next call for "b" finds it above.
    return createEntry(application, *registry, pageKey);
}

} // namespace

KPreloadStrategy *getPreloadStrategy(const QString &pageKey)
{
    // Copies of the module meet through this property name; a copy using another name would build
    // a separate map.
    return getOrCreate<KPreloadStrategy>("__StrategyMapName__", pageKey,
        QStringLiteral("preloadStrategyMgr map size is empty"),
        QStringLiteral("page %1 preloadStrategy pointer is null"));
}

KPreloadTaskManager *getPreloadTaskManager(const QString &pageKey)
{
    return getOrCreate<KPreloadTaskManager>("__TaskMapName__", pageKey,
        QStringLiteral("preloadTaskMgrMap map size is empty"),
        QStringLiteral("page %1 preloadStrategy pointer is null"));
}

bool isCefPreLoadStrategyOpen()
{
    static const bool open = hux::product::getFuncSwitchState(
        QStringLiteral("CefPreLoadStrategyOpen"), HUXRegInfo(), true);
    return open;
}
