#pragma once

#include "ipc/kawaitedcall.h"
#include "nuboipc/nuboipcrecords.h"

#include <QObject>
#include <QPointer>
#include <QString>

class KDomainMgr;
class KUserSecureIdentityDlg;
class QWidget;

// Knows, for the logged-in user, whether the cloud service wants the identity verified before
// sharing and whether it has been; asks the cloud process for that state and the verification
// page's address, and shows the verification dialog.
class KUserSecureIdentityService : public QObject
{
    Q_OBJECT
public:
    static KUserSecureIdentityService *instance();

    void setAppName(const QString &appName);
    QString storedAppName() const { return appName; }
    int state() const;
    bool needVerify() const;
    bool isVerified(const QString &userId) const;
    bool requestIdentityState();
    void showVerifyDialog(QWidget *parent, const QString &appName, const QString &scene);

    // The verification page before "redirect" signs it in.
    static QString verificationPageUrl(const KDomainMgr &domains);
    // The address the last "redirect" answer gave; empty until one came.
    QString lastVerificationUrl() const { return verificationUrl; }
    // The dialog shown last, while it exists.
    KUserSecureIdentityDlg *currentDialog() const;

signals:
    void sigVerificationFinish();
    void sigVerificationCancel();
    void sigVerificationUrlRenew(QString url);
    void sigIdentityStateUpdated();
    void sigIdentityStateError();
    void sigNewVerifyDlg();

public slots:
    void onIdentityStateResponse(bool ok, QString callId, KRpcResponse reply);
    void onRedirectUrlResponse(bool ok, QString callId, KRpcResponse reply);
    void onRequestAutoLoginUrl();
    void onUserInfoChanged();
    void onFinish();

private:
    KUserSecureIdentityService();
    ~KUserSecureIdentityService() override;

    bool sendRedirect();

    bool needVerifyFlag = false;
    int identityState = -1;
    QString userId;
    QString verificationUrl;
    KAwaitedCall redirectCall { QStringLiteral("redirect"), this };
    KAwaitedCall identityCall { QStringLiteral("getUserIdentityInfo"), this };
    // The dialog deletes itself on close; the guard turns that into null.
    QPointer<KUserSecureIdentityDlg> dialog;
    QString appName;
};
