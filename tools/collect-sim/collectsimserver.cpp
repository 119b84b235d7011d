/*
 * Logs each HTTP request that reaches it as one printed line and, unless answering is switched
 * off, sends a fixed reply and closes the connection. incomingConnection() prepares the socket,
 * plain or TLS, and wires it to onReadyRead(), which gathers bytes until the headers are complete,
 * then calls requestLine() for the log and answer() for the reply. The bytes gathered so far are
 * kept on the socket itself, so connections do not mix.
 */
#include "collectsimserver.h"

#include "services/telemetry/kinfopayload.h"

#include <QSslSocket>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>

namespace {

const int maxRequestBytes = 64 * 1024;
const QByteArray switchPath = "/update";
const QByteArray headerEnd = "\r\n\r\n";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

CollectSimServer::CollectSimServer(const Options &serverOptions, QObject *parent)
    : QTcpServer(parent)
    , options(serverOptions)
{ }

QString CollectSimServer::requestLine(const QByteArray &target)
{
    const QUrl url(QString::fromLatin1(target), QUrl::TolerantMode);
    const QUrlQuery query(url);
    QString line = QStringLiteral("GET ") + QString::fromLatin1(target);
    if (query.hasQueryItem(QStringLiteral("d"))) {
        QByteArray record;
        if (decodeInfoPayload(query.queryItemValue(QStringLiteral("d")), &record))
            line += QStringLiteral(" record=") + QString::fromUtf8(record);
        else
            line += QStringLiteral(" record-undecodable");
    }
    return line;
}

void CollectSimServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = nullptr;
    if (!options.certificate.isNull()) {
        auto *secure = new QSslSocket(this);
        if (!secure->setSocketDescriptor(descriptor)) {
            delete secure;
            return;
        }
        secure->setLocalCertificate(options.certificate);
        secure->setPrivateKey(options.key);
        // The handshake runs later from the event loop; the certificate and key must be in place
        // before it starts.
        secure->startServerEncryption();
        socket = secure;
    } else {
        socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void CollectSimServer::onReadyRead(QTcpSocket *socket)
{
    // A request may arrive in pieces, so earlier bytes are joined with the new ones. On the first
    // call the property is unset and reads as empty.
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    if (buffer.size() > maxRequestBytes) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setProperty("request", buffer);
    if (!buffer.contains(headerEnd))
        return;
    // "GET /update?type=switch HTTP/1.1" splits into three parts, and the second is the target. A
    // first line without a space leaves the target empty.
    const QList<QByteArray> parts = buffer.left(buffer.indexOf("\r\n")).split(' ');
    const QByteArray target = parts.size() >= 2 ? parts.at(1) : QByteArray();
    std::printf("%s\n", qPrintable(requestLine(target)));
    std::fflush(stdout);
    // With no answer sent the connection stays open, so the next request must start from an empty
    // buffer.
    socket->setProperty("request", QByteArray());
    if (options.answer)
        answer(socket, target);
}

void CollectSimServer::answer(QTcpSocket *socket, const QByteArray &target)
{
    // "/update?type=switch" matches, but "/update" alone does not, because the '?' must follow the
    // path directly.
    const bool switchRequest = target.startsWith(switchPath + '?')
        && QUrlQuery(QUrl(QString::fromLatin1(target))).queryItemValue(QStringLiteral("type"))
            == QLatin1String("switch");
    const int status = options.status;
    // With status 500 even a switch request gets an empty body and a Content-Length of 0.
    const QByteArray body = switchRequest && status == 200 ? options.switchBody : QByteArray();
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
        + "\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + body);
    // Data still waiting to be written goes out before the socket closes; its disconnected signal
    // then deletes it.
    socket->disconnectFromHost();
}
