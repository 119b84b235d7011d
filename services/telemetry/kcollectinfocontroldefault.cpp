/*
 * Sends collection URLs as GET requests and logs those that fail. A URL travels from send through
 * the signal sig_sendInfo to onSendInfo, and the reply comes back to onSendInfoFinished, which
 * frees it. The network manager is released by aboutToQuit, the post routine or the destructor,
 * whichever comes first; from then on it is null and URLs are dropped. The set of live controls
 * lets the static post routine find the objects.
 */
#include "services/telemetry/kcollectinfocontroldefault.h"

#include "hux/huxinfocollect.h"
#include "services/telemetry/kinfopayload.h"
#include "services/telemetry/kinforecord.h"
#include "services/telemetry/telemetrylog.h"
#include "zeqlite/kxloggerlite.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace {

const int defaultTransferTimeoutMs = 10000;
int transferTimeoutMs = defaultTransferTimeoutMs;

// The first control's constructor creates this set, so it is destroyed after a control with static
// lifetime, whose destructor still removes itself from it.
QSet<KCollectInfoControlDefault *> &liveControls()
{
    static QSet<KCollectInfoControlDefault *> controls;
    return controls;
}

// The action of a collection URL, read back from its coded record; the query itself is never
// logged.
QString actionOfUrl(const QUrl &url)
{
    // A record in plain Base64 normally fails here, and the log line then carries no action.
    QByteArray params;
    const QString coded = QUrlQuery(url).queryItemValue(QStringLiteral("d"));
    if (!decodeInfoPayload(coded, &params))
        return QString();
    return infoRecordAction(QString::fromUtf8(params));
}

} // namespace

KCollectInfoControlDefault::KCollectInfoControlDefault()
    : networkManager(new QNetworkAccessManager)
{
    connect(networkManager, SIGNAL(finished(QNetworkReply *)), this,
        SLOT(onSendInfoFinished(QNetworkReply *)));
    connect(this, SIGNAL(sig_sendInfo(QString)), this, SLOT(onSendInfo(QString)));
    // Post routines run while the application object is still there, also without an event
    // loop; aboutToQuit comes first when there was one.
    static const bool postRoutineAdded = [] {
        // The static's initialiser runs once per process, so a single routine serves however many
        // controls are made.
        qAddPostRoutine(&KCollectInfoControlDefault::releaseAllNetworks);
        return true;
    }();
    Q_UNUSED(postRoutineAdded);
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(
            app, &QCoreApplication::aboutToQuit, this, &KCollectInfoControlDefault::releaseNetwork);
    liveControls().insert(this);
}

KCollectInfoControlDefault::~KCollectInfoControlDefault()
{
    // Leaving the set first keeps releaseAllNetworks from reaching an object that is being
    // destroyed.
    liveControls().remove(this);
    releaseNetwork();
}

void KCollectInfoControlDefault::releaseNetwork()
{
    if (!networkManager)
        return;
    // Disconnecting first keeps replies that end with the manager from calling back into
    // onSendInfoFinished.
    networkManager->disconnect(this);
    delete networkManager;
    networkManager = nullptr;
}

void KCollectInfoControlDefault::releaseAllNetworks()
{
    for (KCollectInfoControlDefault *control : liveControls())
        control->releaseNetwork();
}

void KCollectInfoControlDefault::setTransferTimeoutMs(int milliseconds)
{
    transferTimeoutMs = milliseconds > 0 ? milliseconds : defaultTransferTimeoutMs;
}

void KCollectInfoControlDefault::send(const QString &url, bool pass)
{
    if (hux::product::isDisableGlobalInfocollect(pass))
        return;
    // Going through a signal moves the work to this object's thread, where the manager lives: a
    // call from another thread is queued until that thread's event loop runs, a call from the same
    // thread runs the slot at once.
    emit sig_sendInfo(url);
}

QString KCollectInfoControlDefault::spareText() const
{
    return spare;
}

void KCollectInfoControlDefault::onSendInfo(QString url)
{
    // A queued URL can arrive after the manager was released.
    if (!networkManager)
        return;
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setTransferTimeout(transferTimeoutMs);
    networkManager->get(request);
}

void KCollectInfoControlDefault::onSendInfoFinished(QNetworkReply *reply)
{
    if (!reply)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        // The status is valid only if an HTTP answer came: a missing page logs "HTTP 404", a
        // refused connection "network error 1".
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        KxLoggerLite::writeInfo(telemetryLogTag,
            QStringLiteral("%1 not delivered: %2")
                .arg(actionOfUrl(reply->request().url()),
                    status.isValid() ? QStringLiteral("HTTP %1").arg(status.toInt())
                                     : QStringLiteral("network error %1").arg(reply->error())));
    }
    // The reply is still in use by the signal that led here, so it may only be deleted once
    // control is back in the event loop.
    reply->deleteLater();
}
