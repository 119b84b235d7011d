#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// Least form: shows the verification state and page address with Verify and Close buttons; the
// full web dialog replaces it.
class KUserSecureIdentityDlg : public QDialog
{
    Q_OBJECT
public:
    KUserSecureIdentityDlg(QWidget *parent, const QString &appName);
    ~KUserSecureIdentityDlg() override;

    QString appName() const { return hostAppName; }
    QString entry() const { return entryName; }
    // The last usable address the service handed over; empty until one came.
    QString mainUrl() const { return pageUrl; }

signals:
    void mainUrlRequested();
    void identityFinished();

public slots:
    void onCloseDlg();
    void onUpdateMainUrl(QString url);
    void onCloseBtnPressed();
    void onOtherShareDlgNeedShow();
    // The user says the verification is done.
    void onVerifyPressed();

private:
    void updateText();

    QString hostAppName;
    QString entryName;
    QString pageUrl;
    QLabel *label = nullptr;
    QPushButton *verifyButton = nullptr;
    QPushButton *closeButton = nullptr;
};
