/*
 * Declares a dialog that is set up in two steps: the constructor takes only a parent, and init()
 * brings the document's ids, paths, size and times. User actions arrive in the slots named after
 * buttons, menus and list items, while reports on state, tips, errors and progress arrive in the
 * onUi slots with plain ints and strings. Child widgets are raw pointers that start as null, so
 * code that may run before the pages are built has to allow for that. Pickers and menus come and
 * go during the dialog's life and are held by QPointer instead.
 */
#pragma once

#include "share19/kshare19dragtitledlg.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>

class KAddContactsDlg;
class KContactListWidget;
class KEasyFlatButton;
class KFitClickListWidget;
class KLiteShadowBorder;
class KLiteStyle;
class KPermissionItemWidget;
class KProcessLine;
class KShare19FileInfoWidget;
class KShare19FriendDlg;
class KShare19HeadWidget;
class KShare19Loading;
class KShare19Logic;
class KShare19TipWidget;
class KShareMenu;
class QLabel;
class QListWidgetItem;
class QStackedWidget;

// The native share dialog of one document: makes, shows and changes its link through its logic
// object, which does every cloud operation; the dialog only shows the states it reports.
class KShare19Dlg : public KShare19DragTitleDlg
{
    Q_OBJECT
public:
    explicit KShare19Dlg(QWidget *parent);
    ~KShare19Dlg() override;

    // The size and times are 64-bit, so a file over 2 GB keeps its exact size; until this call the
    // fields behind them are zero and the strings are empty.
    void init(const QString &fileId, const QString &fileName, const QString &filePath,
        const QString &appName, qint64 fileSize, qint64 lastModifyTime, qint64 tabId);

    // Hands out the dialog's own pointer, which is null until the logic object has been made, so
    // an early caller must test it.
    KShare19Logic *logic() const { return shareLogic; }
    // The state last switched to (0 before the first).
    int shareState() const { return currentState; }
    bool busy() const;

signals:
    void sigCloseShareDialog();

protected:
    // Sees events just for objects on which this dialog was installed as a filter; returning true
    // swallows the event before the watched object gets it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // In a QDialog the Escape key comes here and not straight to closeEvent(), so both have to be
    // covered for the dialog to notice how it is left.
    void reject() override;
    // Virtual so that a subclass can supply another logic object. A call made while this class's
    // constructor runs would still reach this version and not the override.
    virtual void createLogic();

private slots:
    void onCloseBtnClicked();
    void onBackBtnClicked();
    void onFeedBackBtnClicked();
    void onSendFileBtnClicked();
    void onAddFriendBtnClicked();
    void onShowShareRangeMenu();
    void onShowPermissionMenu();
    void onShowShareExpiresMenu();
    // The three person slots below take no argument, so the member they act on has to be
    // remembered in the dialog between opening this menu and the click.
    void onShowPersonMenu(const QPoint &globalPos, const QString &userId);
    void onPasswordClicked();
    void onFileInfoLinkActivated(const QString &link);
    void onShareWithAnyoneClicked();
    void onShareWithAssignerClicked();
    void onShareWithCompanyClicked();
    void onViewonlyClicked();
    void onEditableClicked();
    void onExpiresDateClicked();
    void onCloseLinkClicked();
    void onPersonViewonlyClicked();
    void onPersonEditableClicked();
    void onPersonRemoveClicked();
    void onPermissionFastItemClicked(QListWidgetItem *item);
    void onPermissionItemDoubleClicked(QListWidgetItem *item);
    void onPermissionItemSelectionChanged();
    void onCreateShareBtnClicked();
    void onCancelShareBtnClicked();
    void onCopyBtnClicked();
    void onUiTipsShowAnimationFinish();
    void onTipsShowUiDelayTimeout();
    void onUiShowShareState(int state);
    void onUiShowTips(const QString &text, int type);
    void onUiShowError(int code, const QString &message, const QString &richText);
    void onUiCloseDlg();
    void onUiUpdateProgress(int percent);
    void onNuboIpcLoginStatusChange();
    void onAddContactsBackClicked();
    void onFriendSelectCancel();
    // The lists can overlap: a member whose permission was changed on the friend page comes in
    // removeIds and again in readIds or writeIds. The removal therefore has to take effect before
    // the new permission, or the member ends up without access.
    void onFriendSelectOk(
        const QStringList &removeIds, const QStringList &readIds, const QStringList &writeIds);
    void onShowAddContactsPage();
    void onShowFriendPage();
    // A picker that went away without a word gives the dialog back.
    void onPickerGone();
    // Emits the close signal once and closes, whichever way out was taken.
    void closeDialog();

private:
    void initDialog();
    void initUi();
    QWidget *initMainPage();
    QWidget *initPermissionPage();
    QWidget *initCreatedPage();
    void switchShareState(int state);
    void setBusy(bool busy, bool showProgress);
    void layoutBusyMask();
    void updateFileStatus();
    void showCreatedPage();
    void showLinkError();
    void updateRangeButton();
    void updatePermissionButton(bool show);
    void updateExpiresButton(bool show);
    void showQrCodePanel(bool show);
    void setLinkEnabled(bool enabled);
    void refreshMembers(bool show);
    void startShare(QListWidgetItem *item);
    void setShareType(int type);
    void setExpires(int id);
    void selectExpires(int id);
    void setFixedDialogSize(int width, int height);
    void closeFriendPage();
    // Hides the dialog behind a picker: transparent for an office host (it stays modal), else
    // hidden.
    void stepBehind(QWidget *picker);
    void restoreFromPicker();
    // The slot is passed as a string, as SLOT() makes it, so a wrong name or signature shows up at
    // run time and not when compiling.
    void addMenuItem(KShareMenu *menu, bool checkRow, const QString &text, bool checked,
        const char *slot, const QColor &textColor, const QString &iconPath);
    // Takes the address of one of the QPointer fields, not its value, so that it can store another
    // menu in that field itself.
    KShareMenu *freshMenu(QPointer<KShareMenu> *menu);
    void openBelow(KShareMenu *menu, QWidget *button);
    void postEvent(const QString &name, QHash<QString, QString> fields = {});
    void postMakeLinkOutcome(bool ok, int code, const QString &message);
    QString statusField() const;
    QString extension() const;
    QString fileSizeText() const;
    bool isOfficeHost() const;
    // What the created page's range and permission buttons show now.
    bool editableShown() const;
    bool companyShown() const;

    QString fileId, fileName, filePath, appName, entry;
    qint64 fileSize = 0, lastModifyTime = 0, tabId = 0;
    KLiteShadowBorder *shadowBorder = nullptr;
    KLiteStyle *style = nullptr;
    KShare19Logic *shareLogic = nullptr;

    KShare19TipWidget *tipWidget = nullptr;
    KShare19HeadWidget *headWidget = nullptr;
    QStackedWidget *pageStack = nullptr;
    QWidget *mainPage = nullptr;
    KShare19FileInfoWidget *fileInfo = nullptr;
    QWidget *permissionPage = nullptr;
    KFitClickListWidget *permissionList = nullptr;
    KPermissionItemWidget *viewRow = nullptr, *editRow = nullptr, *friendRow = nullptr;
    KShare19Loading *spinnerBox = nullptr;
    KEasyFlatButton *createShareButton = nullptr, *cancelShareButton = nullptr;
    QWidget *createdPage = nullptr, *settingsBar = nullptr;
    KEasyFlatButton *rangeButton = nullptr, *permissionButton = nullptr, *expiresButton = nullptr;
    QWidget *memberArea = nullptr;
    QStackedWidget *memberStack = nullptr;
    QWidget *memberListPage = nullptr, *emptyMemberPage = nullptr;
    KContactListWidget *contactList = nullptr;
    QLabel *memberCountLabel = nullptr;
    QWidget *linkBar = nullptr;
    QLabel *urlLabel = nullptr;
    KEasyFlatButton *copyButton = nullptr;
    QWidget *qrPanel = nullptr;
    // How far the settings row moves down to clear the QR code's caption.
    int qrClearance = 0;
    // The size setFixedDialogSize was last given, before the QR code's clearance.
    QSize designSize;
    QLabel *qrLabel = nullptr;
    QWidget *busyMask = nullptr;
    KProcessLine *progressLine = nullptr;
    QWidget *maskSpacer = nullptr;
    QLabel *uploadLabel = nullptr;

    // These pointers turn null by themselves when the object is destroyed, so test them before use
    // and again after anything that may run an event loop.
    QPointer<KShare19FriendDlg> friendDlg;
    QPointer<KAddContactsDlg> addContactsDlg;
    QPointer<KShareMenu> rangeMenu, permissionMenu, expiresMenu, personMenu;
    QString selectedMemberId;
    // -1 stands for no member, since 0 is already a valid list position.
    int selectedMemberIndex = -1;
    // Held by value, so it stops and goes with the dialog and cannot fire into a destroyed one.
    QTimer tipTimer;
    QString lastErrorMessage;
    int lastErrorCode = 0;
    // QMap iterates in ascending key order, so walking it gives the texts sorted by id and not by
    // the order of insertion.
    QMap<int, QString> expiresTexts;
    bool viewOnlyChoice = true;
    bool isCloud = false;
    bool localFileMissing = false;
    bool started = false;
    bool uncreatedShown = false;
    bool makeLinkReported = false;
    bool closeReported = false;
    int friendPageOrigin = 0;
    int currentState = 0;
};
