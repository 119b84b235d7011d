#pragma once

#include "ui/ksharecommondlg.h"
#include "webshare/kfilesharedocumentpanel.h"

#include <QSize>
#include <QString>

class MarloJsHandler;
class QCloseEvent;

// The web share dialog built ahead of time: created hidden with an empty record by the dialog
// pool, it gets a container prepared for the share page (and the bridge registered on it) and
// waits until the preload page reports it finished. Shown for a document, it only hands the
// page the record; closed, it goes back to the pool instead of being destroyed.
class KPreloadFileShareDlg : public KShareCommonDlg
{
    Q_OBJECT
public:
    KPreloadFileShareDlg(QWidget *parent, const KShareFileInfo &record);
    ~KPreloadFileShareDlg() override;

    QSize sizeHint() const override;
    // -1 while the page is not ready: nothing is shown.
    int showDlg() override;
    void updateFileInfo(const KShareFileInfo &record) override;
    void init() override;
    QString pageUrl() override;

    void setupBridge();
    // Whether the page finished its preload; reloads a page whose preload failed or hangs.
    bool reloadIfNeeded();
    void notifyShown(bool shown);

    void setDlgSize(const QSize &size);
    void setIsSharedFile(bool shared);
    bool isSharedFile() const { return panel.isSharedFile(); }
    MarloJsHandler *bridge() const { return panel.bridge(); }

    // Escape, logout and a sub-dialog's close end the dialog here, without a close event.
    void done(int result) override;

signals:
    void sigNotifyToWeb(QString eventName, QString json);
    // The flag tells whether the page's render process crashed.
    void sigCloseDlg(bool killed);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void onCloseDlg();
    void onFileTransEvent(int type, QString data);
    void onPreloadFinished();

private:
    // Reports the end of one use to the owner, once per show.
    void reportClose();
    // The first show of an office host: modal until the use ends, across sub-dialogs.
    void runUntilReturned();

    // The sub-dialogs, the locating of the document and the transfer notifications.
    KFileShareDocumentPanel panel;
    bool firstShowPending = true;
    bool bridgeSetUp = false;
    bool inUse = false;
    bool offScreenShowDone = false;
};
