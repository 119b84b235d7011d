#pragma once

#include <QObject>

class KxWebViewContainer;
class QWidget;

// Least form of the pool of prepared web-view containers: it prepares none; the full pool
// replaces it.
class KPreloadCefContainerMgr : public QObject
{
    Q_OBJECT
public:
    // Null without an application object.
    static KPreloadCefContainerMgr *instance();

    // Always null: no container is prepared.
    KxWebViewContainer *takeSharePageContainer(QWidget *parent);
    void removeContainer(quint64 containerAddress);

private:
    explicit KPreloadCefContainerMgr(QObject *parent);
};
