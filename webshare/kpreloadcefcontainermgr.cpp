#include "webshare/kpreloadcefcontainermgr.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

const char propertyName[] = "__KpreloadCefContainerMgr__";

} // namespace

KPreloadCefContainerMgr::KPreloadCefContainerMgr(QObject *parent)
    : QObject(parent)
{ }

KPreloadCefContainerMgr *KPreloadCefContainerMgr::instance()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    QObject *held = app->property(propertyName).value<QObject *>();
    if (!held) {
        auto *pool = new KPreloadCefContainerMgr(app);
        app->setProperty(propertyName, QVariant::fromValue<QObject *>(pool));
        return pool;
    }
    return qobject_cast<KPreloadCefContainerMgr *>(held);
}

KxWebViewContainer *KPreloadCefContainerMgr::takeSharePageContainer(QWidget *)
{
    return nullptr;
}

void KPreloadCefContainerMgr::removeContainer(quint64) { }
