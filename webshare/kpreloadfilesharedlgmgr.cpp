#include "webshare/kpreloadfilesharedlgmgr.h"

#include "webshare/kpreloadfilesharedlg.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

const char propertyName[] = "__KpreloadPropertyMgr__";

} // namespace

KPreloadFileShareDlgMgr::KPreloadFileShareDlgMgr(QObject *parent)
    : QObject(parent)
{ }

KPreloadFileShareDlgMgr *KPreloadFileShareDlgMgr::instance()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    // Kept on the application object so that every copy of the module shares one pool.
    QObject *held = app->property(propertyName).value<QObject *>();
    if (!held) {
        auto *pool = new KPreloadFileShareDlgMgr(app);
        app->setProperty(propertyName, QVariant::fromValue<QObject *>(pool));
        return pool;
    }
    return qobject_cast<KPreloadFileShareDlgMgr *>(held);
}

QPointer<KPreloadFileShareDlg> KPreloadFileShareDlgMgr::createPreloadDlg(QWidget *)
{
    return QPointer<KPreloadFileShareDlg>();
}

bool KPreloadFileShareDlgMgr::hasReadyDlg()
{
    return false;
}

QPointer<KPreloadFileShareDlg> KPreloadFileShareDlgMgr::takePreloadDlg(QWidget *)
{
    return QPointer<KPreloadFileShareDlg>();
}

void KPreloadFileShareDlgMgr::returnDlg(QPointer<KPreloadFileShareDlg> dialog)
{
    if (!dialog)
        return;
    dialog->hide();
    dialog->deleteLater();
}
