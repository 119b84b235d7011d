#pragma once

#include "foldershare/kcreatedfolderinfo.h"
#include "foldershare/ksharefolderpagedlg.h"

#include <QMap>

class KLiteShadowBorderToFramelessWindow;

// The web dialog in which the user creates a share folder in a parent folder, empty or from a
// template, on the local template home page. After the page reports the creation it hides, asks
// the cloud process to open the new folder 200 ms later and closes; for a verified user it also
// asks for the invite page of the new folder. Closes on logout.
class KShareFolderTmplDlg : public KShareFolderPageDlg
{
    Q_OBJECT
public:
    explicit KShareFolderTmplDlg(QWidget *parent);
    ~KShareFolderTmplDlg() override;

    void setNseInfo(const QString &nseParentId, const QString &nseGroupId, const QString &nseHwnd);
    void setCreatedFolder(const KCreatedFolderInfo &folder);
    KCreatedFolderInfo createdFolder() const { return created; }

    // Written directly by the opener.
    QString parentId;
    QString source;
    QString name;
    QString path;
    QString pathId;
    QString templateData;
    // Written by the bridge.
    QString msg;
    QString msgToastType;
    QString type;
    QString mobanId;

signals:
    // The invite page of the folder just created, with the page's parameters.
    void sigInviteMember(KCreatedFolderInfo folder, QMap<QString, QString> params);

public slots:
    void onLoginStatusChange();
    void onShareFolderCreated();
    void onRetry();
    void onOpenNewShareFolder();
    void onCefWidgetWinMessage(
        unsigned int window, unsigned int message, unsigned int key, unsigned int extra) override;

protected:
    QObject *createJsApi() override;
    void closeWindow(CloseReason reason) override;

private:
    void showInviteMemberPage();

    KCreatedFolderInfo created;
    QString nseParentId;
    QString nseGroupId;
    QString nseHwnd;
    KLiteShadowBorderToFramelessWindow *shadow = nullptr;
};
