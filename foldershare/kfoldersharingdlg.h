#pragma once

#include "classicshare/kfilesharingdlg.h"

class KFolderShareSettingWebViewBridge;

// The classic folder-sharing dialog: the classic link dialog turned to a folder. It shows the
// share folder's invite link with its QR code and, behind the "more" link, the members page,
// whose bridge forwards member changes to the cloud process.
class KFolderSharingDlg : public KFileSharingDlg
{
    Q_OBJECT
public:
    explicit KFolderSharingDlg(QWidget *parent);
    ~KFolderSharingDlg() override;

    void init(const QString &groupId, const QString &fileId, const QString &fileName,
        const QString &filePath, const QString &appName, qint64 fileSize, qint64 lastModifyTime,
        bool firstShowSetting, qint64 tabId, const QString &defaultSuffix);

    KFolderShareSettingWebViewBridge *membersPageBridge() const { return membersBridge; }
    KxWebViewContainer *membersPageContainer() const { return settingContainer; }

public slots:
    void onUiShowMaskWidget(bool show, const QString &tips) override;
    void onUiShowCheckCode(const QString &code) override;

protected:
    void createLogic() override;
    void showSettingWebPage() override;
    void showFileInfo(const QString &name, const QString &path) override;
    void sendMaskInfoc() override;
    void sendClickInfoc(const QString &clickName) override;
    void sendShowInfoc(const QString &channels) override;
    void sendCloseInfoc() override;

private:
    bool alreadyShared = false;
    QString groupId;
    KFolderShareSettingWebViewBridge *membersBridge = nullptr;
};
