#pragma once

#include "zeqlite/kxwebviewtypes.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class KxWebViewAsynJSObject;
class KxWebViewContainer;
class QStackedLayout;

// What the two contact pickers' web areas share: a web-view container with the page's bridge
// under "share2019", loaded again after a render-process crash, at most four times.
class KShare19PickerWebWidget : public QWidget
{
    Q_OBJECT
public:
    ~KShare19PickerWebWidget() override;

    void loadPage();
    KxWebViewContainer *webViewContainer() const;
    int crashReloadCount() const { return crashReloads; }

protected:
    KShare19PickerWebWidget(QWidget *parent, const QString &containerName);
    // Made by the subclass's constructor, with the container as its runner.
    void setBridge(KxWebViewAsynJSObject *pageBridge);
    virtual QUrl pageUrl() const = 0;
    virtual void writeDebug(const QString &text) const;

private slots:
    void onLoadFinished(bool ok);
    void onWebViewAbnormalTerminate(KxWebViewRenderProcessAbnormalTermination status);
    void onBrowserCreated();

private:
    QPointer<KxWebViewContainer> container;
    QPointer<KxWebViewAsynJSObject> bridge;
    QStackedLayout *layout = nullptr;
    int crashReloads = 0;
};
