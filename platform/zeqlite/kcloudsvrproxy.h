#pragma once

#include "zeqlite/knuboipclogincache.h"

#include <QGenericArgument>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The host's account proxy: the user's login record and a request road to the cloud-document
// process through the IPC library (which this road initialises itself).
class KCloudSvrProxy : public QObject
{
    Q_OBJECT
public:
    explicit KCloudSvrProxy(QObject *parent = nullptr);
    ~KCloudSvrProxy() override;

    virtual void openNewDocsEntryFromJS(const QString &params);
    virtual QVariantMap jsonParseFromCmd(const QString &command);
    virtual QString asyncCall(const QString &method, const QStringList &args, QObject *receiver,
        const QString &replySlot);
    virtual QString asynCallEx(const QString &method, const QGenericArgument &arg,
        QObject *receiver, const QString &replySlot);
    virtual void cancelCall(const QString &callId);
    virtual QVariantMap getLoginInfoMap();
    virtual QVariant queryLoginInfo(const QString &key);
    virtual bool getUserLoginInfo(KNuboIpcLoginCache &out);
    virtual bool getLastUserLoginInfo(KNuboIpcLoginCache &out);
    virtual QVariantMap getUserCompanyInfo();
    virtual QVariantMap getLoginInfoIpcRes();
    virtual QString getCurrentSettingRootPath();
    virtual bool isRawVip();
    virtual void login(int adType, const QString &extra, const QString &loginSrc);
    virtual void loginEx(const QVariantMap &params);
    virtual void logout();
    virtual bool isLogined();
    virtual bool isMultiAccount();
    virtual bool isCompanyAccountInMultiAccount();
    virtual bool isVip();
    virtual bool hasPrivilegeFunc(const QString &name);
    virtual bool isVistorMode();
    virtual bool isLoginWinVisible();
    virtual void openAutoLoginUrl(const QString &url);
    virtual void cmdNotify(const QStringList &args);
    virtual void onNuboEvent(const QString &eventName, const QVariantMap &args) = 0;
    virtual void showPayWindowAsync(const QString &payParams);
    virtual void goToAccountSecurity();
    virtual void openUrlInClient(const QString &url);
    virtual void showFile(const QString &fileId, const QString &groupId);
    virtual void notifyCommand(const QString &command);
    virtual void notify(const QString &name, const QVariantMap &args);

    // The IPC library's event object; the first successful call also ties its login change to
    // loginStatusChanged(). Null when the library is not there.
    QObject *nuboEventObject();

    static QString getAdTypeString(int adType);
    // The privileges of a member type, from the host home's "member/privileges.ini" (one group
    // per member type); this host keeps no cache, so the refresh flag changes nothing.
    static QVariantMap getPrivilegeInfoMap(int memberType, bool refresh);

signals:
    void loginStatusChanged();
    void eventNotify(const QString &event);

private:
    QPointer<QObject> eventObject;
};
