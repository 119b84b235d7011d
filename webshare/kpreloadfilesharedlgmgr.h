#pragma once

#include "core/ksharefileinfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>

class KPreloadFileShareDlg;
class QWidget;

// The queue of hidden preloaded share dialogs: creates them, prepares them when asked whether
// one is ready, hands a ready one out and takes it back when it closes. Lives on the
// application object. Lock order: its own lock, then the container pool's.
class KPreloadFileShareDlgMgr : public QObject
{
    Q_OBJECT
public:
    // Null without an application object, or when the property holds another kind of object.
    static KPreloadFileShareDlgMgr *instance();
    ~KPreloadFileShareDlgMgr() override;

    virtual QString preloadPageUrl();

    // A new hidden dialog, queued; null when none was made.
    QPointer<KPreloadFileShareDlg> createPreloadDlg(QWidget *parent);
    // Prepares the queued dialogs up to the first ready one.
    bool hasReadyDlg();
    // The first ready dialog, out of the queue; null when none is ready.
    QPointer<KPreloadFileShareDlg> takePreloadDlg(QWidget *parent);
    // Takes a closed dialog back, or destroys it when the queue is full.
    void returnDlg(QPointer<KPreloadFileShareDlg> dialog);

    int queuedCount();

private:
    explicit KPreloadFileShareDlgMgr(QObject *parent);
    // Destroys the dialog, and forgets its container's bridge.
    void discardDlg(KPreloadFileShareDlg *dialog);

    QList<QPointer<KPreloadFileShareDlg>> queue;
    QRecursiveMutex mutex;
    KShareFileInfo emptyRecord;
};
