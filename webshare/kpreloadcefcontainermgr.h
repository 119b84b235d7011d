#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>

class KxWebViewContainer;
class MarloJsHandler;
class QWidget;

// Drives the preload service for the share page: asks it for one prepared container per new
// preloaded dialog, registers the page bridge on each container before its page loads,
// remembers which bridge belongs to which container and hands prepared containers out. Lives
// on the application object; it never calls the dialog pool, so its lock is always the inner one.
class KPreloadCefContainerMgr : public QObject
{
    Q_OBJECT
public:
    // Null without an application object, or when the property holds another kind of object.
    static KPreloadCefContainerMgr *instance();
    ~KPreloadCefContainerMgr() override;

    // The oldest prepared share-page container, now owned by the parent; null when none.
    KxWebViewContainer *takeSharePageContainer(QWidget *parent);
    MarloJsHandler *bridgeForContainer(quint64 containerAddress);
    void removeContainer(quint64 containerAddress);

    // Destroys the prepared containers that no dialog took; they have no owner of their own.
    void releaseUntakenContainers();

private slots:
    // Called by name by the preload service just before a prepared container loads its page.
    bool onBeforeloadUrl(QPointer<KxWebViewContainer> container);
    // Asks the preload service for one share-page container.
    void onDelayPreload();

private:
    explicit KPreloadCefContainerMgr(QObject *parent);

    // Guarded pointers: a bridge dies with its container, and addresses are reused.
    QMap<quint64, QPointer<MarloJsHandler>> bridges;
    QRecursiveMutex mutex;
    // Containers prepared through this pool and not yet handed to a dialog.
    QList<QPointer<KxWebViewContainer>> untaken;
};
