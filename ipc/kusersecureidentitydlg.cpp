#include "ipc/kusersecureidentitydlg.h"

#include "core/hostapphelpers.h"
#include "ipc/kusersecureidentityservice.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

KUserSecureIdentityDlg::KUserSecureIdentityDlg(QWidget *parent, const QString &name)
    : QDialog(parent)
{
    const int colon = name.indexOf(QLatin1Char(':'));
    hostAppName = colon < 0 ? name : name.left(colon);
    entryName = colon < 0 ? name : name.mid(colon + 1);

    setWindowTitle(tr("Binding your phone number"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    layout->addWidget(title);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("stateLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    verifyButton = new QPushButton(tr("Verify"), this);
    verifyButton->setObjectName(QStringLiteral("verifyButton"));
    closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(verifyButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(verifyButton, &QPushButton::clicked, this, &KUserSecureIdentityDlg::onVerifyPressed);
    connect(closeButton, &QPushButton::clicked, this, &KUserSecureIdentityDlg::onCloseBtnPressed);

    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(isVuviroHostApp(hostAppName));
    resize(450, 481);
    if (parent) {
        const QPoint centre = parent->geometry().center();
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
    updateText();
    // Asked from the event loop so that the service has made its connections first.
    QTimer::singleShot(0, this, &KUserSecureIdentityDlg::mainUrlRequested);
}

KUserSecureIdentityDlg::~KUserSecureIdentityDlg() = default;

void KUserSecureIdentityDlg::onCloseDlg()
{
    close();
}

void KUserSecureIdentityDlg::onUpdateMainUrl(QString url)
{
    if (url.isEmpty())
        return;
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || (parsed.host().isEmpty() && !parsed.isLocalFile()))
        return;
    pageUrl = url;
    updateText();
}

void KUserSecureIdentityDlg::onCloseBtnPressed()
{
    emit identityFinished();
    close();
}

void KUserSecureIdentityDlg::onOtherShareDlgNeedShow()
{
    close();
}

void KUserSecureIdentityDlg::onVerifyPressed()
{
    emit identityFinished();
    close();
}

void KUserSecureIdentityDlg::updateText()
{
    const int state = KUserSecureIdentityService::instance()->state();
    QString stateText;
    if (state == 1 || state == 2)
        stateText = tr("Your identity is verified.");
    else if (state == 0)
        stateText = tr("Please verify your identity before sharing.");
    else
        stateText = tr("Your identity state is not known yet.");
    QStringList lines { stateText };
    lines << (pageUrl.isEmpty() ? tr("Waiting for the verification page...")
                                : tr("Verification page: %1").arg(pageUrl));
    label->setText(lines.join(QLatin1Char('\n')));
}
