#pragma once

#include "ui/ksharecommondlg.h"
#include "webshare/kfilesharedocumentpanel.h"
#include "zeqlite/kxwebviewtypes.h"

#include <QSize>
#include <QString>

// The web share dialog of one document: shows the main share page with the "clientAPI" bridge,
// opens the page's sub-dialogs in its place, locates the document when the page asks (its
// folder, the host window that holds it, or the cloud disk after a download), relays transfer
// notifications to the page and reports its load and close telemetry.
class KNewFileShareDlg : public KShareCommonDlg
{
    Q_OBJECT
public:
    KNewFileShareDlg(QWidget *parent, const KShareFileInfo &record);
    ~KNewFileShareDlg() override;

    QSize sizeHint() const override;
    int showDlg() override;
    void init() override;
    QString pageUrl() override;

    void setDlgSize(const QSize &size);
    void setIsSharedFile(bool shared);
    bool isSharedFile() const { return panel.isSharedFile(); }

signals:
    void sigNotifyToWeb(QString eventName, QString json);

private slots:
    void onCloseDlg();
    void onFileTransEvent(int type, QString data);
    void onBrowserCreated();
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void onWebViewAbnormalTerminate(KxWebViewRenderProcessAbnormalTermination status);

private:
    void updateFileMetadata();

    // The sub-dialogs, the locating of the document and the transfer notifications.
    KFileShareDocumentPanel panel;
    QString loadProcess;
};
