#pragma once

#include <QObject>
#include <QPointer>

class KPreloadFileShareDlg;
class QWidget;

// Least form of the pool of preloaded share dialogs: it keeps no dialog, so it never has a
// ready one; the full pool replaces it.
class KPreloadFileShareDlgMgr : public QObject
{
    Q_OBJECT
public:
    // Null without an application object.
    static KPreloadFileShareDlgMgr *instance();

    QPointer<KPreloadFileShareDlg> createPreloadDlg(QWidget *parent);
    bool hasReadyDlg();
    QPointer<KPreloadFileShareDlg> takePreloadDlg(QWidget *parent);
    // A dialog given back is hidden and deleted later.
    void returnDlg(QPointer<KPreloadFileShareDlg> dialog);

private:
    explicit KPreloadFileShareDlgMgr(QObject *parent);
};
