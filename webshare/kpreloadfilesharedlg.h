#pragma once

#include "ui/kleastformdlg.h"

#include <QSize>

class KxWebViewContainer;
class QCloseEvent;

// Least form: shows the record; the full dialog replaces it. It has no web view, so it is
// never ready for the pool.
class KPreloadFileShareDlg : public KLeastFormDlg
{
    Q_OBJECT
public:
    KPreloadFileShareDlg(QWidget *parent, const KShareFileInfo &record);
    ~KPreloadFileShareDlg() override;

    int showDlg() override;
    void updateFileInfo(const KShareFileInfo &record) override;

    void setDlgSize(const QSize &size);
    void setIsSharedFile(bool shared);
    bool isSharedFile() const { return sharedFile; }
    void setupBridge();
    bool reloadIfNeeded();
    void notifyShown(bool shown);
    KxWebViewContainer *webViewContainer() const { return nullptr; }
    bool renderCrashed() const { return false; }

signals:
    void sigNotifyToWeb(QString eventName, QString json);
    // The flag tells whether the page's render process crashed.
    void sigCloseDlg(bool killed);

protected:
    void closeEvent(QCloseEvent *event) override;
    QStringList extraLines() const override;

protected slots:
    void onCloseClicked() override;

private slots:
    void onCloseDlg();

private:
    bool sharedFile = false;
    bool firstShowPending = true;
    bool bridgeSetUp = false;
};
