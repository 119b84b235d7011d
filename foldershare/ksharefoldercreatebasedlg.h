#pragma once

#include "foldershare/kcreatedfolderinfo.h"
#include "foldershare/ksharefolderpagedlg.h"

#include <QMap>

class KLiteShadowBorder;
class KShareFolderCreateBaseDlgJsApi;
class KLiteStyle;

// The base of the share-folder creation dialogs (create-and-invite and template subtype): a
// web dialog whose page creates a share folder; its bridge then hides it, has the cloud process
// open the new folder 200 ms later, closes it and, as the bridge's class decides, asks for the
// invite page.
class KShareFolderCreateBaseDlg : public KShareFolderPageDlg
{
    Q_OBJECT
public:
    explicit KShareFolderCreateBaseDlg(QWidget *parent);
    ~KShareFolderCreateBaseDlg() override;

    // The four page parameters, in the order the opener writes them.
    QString parentId;
    QString path;
    QString pathId;
    QString extraParam;
    void setPageParams(
        const QString &first, const QString &second, const QString &third, const QString &fourth);

signals:
    // The invite page of the folder just created, with the page's parameters.
    void sigInviteMember(KCreatedFolderInfo folder, QMap<QString, QString> params);
    // The page asks for the identity verification dialog.
    void sigShowIdentityDlg();

public slots:
    void onRetry();

protected:
    QObject *createJsApi() override;

    // Connects the bridge to this dialog and returns it to the host.
    QObject *connectJsApi(KShareFolderCreateBaseDlgJsApi *api);

private:
    KLiteStyle *style = nullptr;
    KLiteShadowBorder *shadow = nullptr;
};
