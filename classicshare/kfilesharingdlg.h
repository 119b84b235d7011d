#pragma once

#include "nuboipc/krpcresponse.h"

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

class KAwaitedCall;
class KFileSharingDlgUi;
class KFileSharingLogic;
class KSettingLocalWidget;
class KSettingWebViewBridge;
class KShareShadowBorder;
class KxWebViewContainer;
class QMovie;
class QUrl;

// The classic file-share dialog of intranet builds: the link page (file, link with copy
// button, description, edit permission, password, reset and more; QR code and share buttons),
// a sliding tip bar, the upload mask and the settings pages. It holds no link state: its logic
// does the work and reports through the uiShow signals.
class KFileSharingDlg : public QDialog
{
    Q_OBJECT
public:
    explicit KFileSharingDlg(QWidget *parent);
    ~KFileSharingDlg() override;

    void init(const QString &fileId, const QString &fileName, const QString &filePath,
        const QString &appName, qint64 fileSize, qint64 lastModifyTime, bool firstShowSetting,
        qint64 tabId, const QString &defaultSuffix);
    void setInfocFlag(bool flag);
    void setShowPosition(const QPoint &position);

    KFileSharingLogic *sharingLogic() const { return logic; }
    KFileSharingDlgUi *form() const { return ui; }
    KSettingLocalWidget *localSettingPage() const { return localSettingWidget; }
    KSettingWebViewBridge *settingPageBridge() const { return settingBridge; }
    // The description line's last text and its first link target.
    QString shownDescription() const { return lastDescription; }
    QString shownDescriptionHref() const { return lastDescriptionHref; }
    // The status number of the usage events.
    int infocStatus() const;
    // "last modify time : " with the day and the time.
    static QString lastModifyTimeText(const QDateTime &dateTime);

signals:
    void sigCloseShareDialog();

protected:
    // First of the virtual operations that the folder dialog overrides.
    virtual void createLogic();
    // Connects the logic's signals to the dialog's slots; both dialogs' logic emits the same set.
    void connectLogic();

public slots:
    void onCloseBtnClicked();
    void onCloseShareBtnClicked();
    void onShareToQQClicked();
    void onShareToDingDingClicked();
    void onShareToQWechatClicked();
    void onShareToMainClicked();
    void onCopyBtnClicked();
    void onPasswordClicked();
    void onResetClicked();
    void onAccessCheckClicked(bool checked);
    void onCancelPasswordClicked();
    void onUrlDescriptionLinkActivated(const QString &link);
    void onUrlDescRetry(const QString &link);
    void onBackIndexBtnClicked();
    void onFeedBackClicked();
    void onPrepareShowFirstPage();
    void onUiShowLightLink(const QString &link);
    void onUiShowFileInfo(const QString &name, const QString &path);
    virtual void onUiShowMaskWidget(bool show, const QString &tips);
    void onUiShowUploadProgress(int percent);
    void onUiShowTips(const QString &text, int kind);
    void onUiTipsShowAnimationFinish();
    void onUiShowLinkPermission(const QString &permission);
    void onUiShowQrCode(QPixmap pixmap);
    void onUiShowUrlDescription(bool isError, const QString &text, const QString &linkText,
        const QString &linkHref, const QString &tailText, const QString &link2Text,
        const QString &link2Href);
    void onUiShowUrlDescription(bool isError, const QString &text, const QString &linkText,
        const QString &linkHref, const QString &tailText, const QString &link2Text);
    void onUiShowUrlDescription(bool isError, const QString &text, const QString &linkText,
        const QString &linkHref, const QString &tailText);
    void onUiShowUrlDescription(
        bool isError, const QString &text, const QString &linkText, const QString &linkHref);
    void onUiShowUrlDescription(bool isError, const QString &text, const QString &linkText);
    void onUiShowUrlDescription(bool isError, const QString &text);
    void onSendNewShareShowInfoc();
    void onUploadUiTimeout();
    void onTipsShowUiDelayTimeout();
    void onDlgFinished(int result);
    void onSettingJsClose();
    void onSettingJsBackToLink();
    void onSettingJsDataReady();
    void onLoginStatusChange();
    void onNuboIpcLoginStatusChange();
    void onSettingBrowserCreated();
    virtual void onUiShowCheckCode(const QString &code);
    void onMoreClicked();
    void onCloseLightLink(bool ok, const QString &callId, KRpcResponse reply);

protected:
    virtual void showSettingWebPage();
    virtual void showSettingLoadingPage();
    virtual void showFileInfo(const QString &name, const QString &path);
    virtual void sendMaskInfoc();
    virtual void sendClickInfoc(const QString &clickName);
    virtual void sendShowInfoc(const QString &channels);
    virtual void sendCloseInfoc();

    // The settings page's container of that name; then the page at address with its bridge
    // registered under jsName, whose jsClose, jsBackToLink and jsDataReady the dialog answers.
    KxWebViewContainer *createSettingContainer(const QString &name);
    void openSettingPage(QObject *bridge, const QString &jsName, const QUrl &address);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

    void initDialog();
    void initUi();
    void applyDpiLayout();
    void applyFonts();
    void applyIntranetLayout();
    void splitAppName();
    void setLinkEnabled(bool on);
    void setTipsStyle(int kind);
    void showLocalSettingPage();
    void returnToLinkPage();
    void setLoginCookie();
    void closeDialog();
    // The link is still open: the user hears so and may try again.
    void showCloseLinkFailed();
    void slideTipBar(const QPoint &from, const QPoint &to, bool holdAfterwards);
    void showLink(const QString &link);
    QString shareChannels() const;

    KFileSharingLogic *logic = nullptr;
    KFileSharingDlgUi *ui = nullptr;
    KShareShadowBorder *shadow = nullptr;
    QString fileId;
    QString fileName;
    QString filePath;
    QString defaultSuffix;
    QString appName;
    QString entry;
    qint64 fileSize = 0;
    qint64 lastModifyTime = 0;
    bool firstShowSetting = false;
    qint64 tabId = 0;
    bool cloudFile = false;
    bool dragging = false;
    QPoint dragOffset;
    bool shownOnce = false;
    QTimer uploadUiTimer;
    QTimer tipsTimer;
    KxWebViewContainer *settingContainer = nullptr;
    KSettingWebViewBridge *settingBridge = nullptr;
    KSettingLocalWidget *localSettingWidget = nullptr;
    QMovie *loadingMovie = nullptr;
    bool infocFlag = false;
    bool maskShown = true;
    QString lastDescription;
    QString lastDescriptionHref;
    bool showInfocSent = false;
    // The constructor's parent; the identity dialog's parent.
    QPointer<QWidget> ownerWidget;
    QPoint showPosition;
    bool intranet = false;
    KAwaitedCall *closeLinkCall = nullptr;
};
