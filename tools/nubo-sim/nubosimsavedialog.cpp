/*
 * Enters a document into the model as a cloud file and reports the outcome over a local socket.
 * saveAndClose() does the saving and, when a channel is named, creates an object that start()
 * connects to it. Once connected, that object sends an opening and a closing line, waits briefly
 * and deletes itself through finish(); a failed connection is tried again until the attempts run
 * out.
 */
#include "nubosimsavedialog.h"

#include "nubosimmodel.h"

#include "win/hosthome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTimer>

#include <cstdio>

namespace {

// Message types of the channel.
const int winClosed = 19;
const int connInit = 1000;
// The window id this stand-in's dialog announces; it has no real window.
const QString dialogWid = QStringLiteral("4242");
// The 20 attempts have 19 waits of this length between them, so an unreachable channel is given up
// after about 1.9 seconds of waiting.
const int retryMsec = 100;
// The "result" of a save that did not happen.
const int refusedResult = 1;

// Without padding: the channel's message format splits its pairs at "=".
QString channelResult(const QJsonObject &object)
{
    return QString::fromLatin1(QJsonDocument(object)
                                   .toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::OmitTrailingEquals));
}

} // namespace

NuboSimSaveDialog::NuboSimSaveDialog(
    const QString &connectName, const QString &result, QObject *parent)
    : QObject(parent)
    , connectName(connectName)
    , result(result)
{ }

QString NuboSimSaveDialog::saveAndClose(
    NuboSimModel *model, const std::map<std::string, std::string> &argMap, QObject *parent)
{
    // A missing key and an empty value both give an empty string, so the checks below treat them
    // alike.
    const auto value = [&argMap](const char *key) {
        const auto it = argMap.find(key);
        return it == argMap.end() ? QString() : QString::fromStdString(it->second);
    };
    // Text that is not a JSON object gives an empty one: no channel is then answered and the
    // default name is used.
    const QJsonObject extra = QJsonDocument::fromJson(value("extraParamStr").toUtf8()).object();
    const QString localPath = value("filePath");
    const QString connectName = extra.value(QStringLiteral("connectName")).toString();
    // Only a new document (type 3) is saved from its editor; every other type uploads the local
    // file, which must be there.
    if (value("type") != QLatin1String("3") && !QFileInfo(localPath).isFile()) {
        std::fprintf(stderr, "nubo-sim: refused to save %s: no such file\n", qPrintable(localPath));
        if (!connectName.isEmpty()) {
            const QJsonObject refused { { QStringLiteral("result"), refusedResult },
                { QStringLiteral("msg"), QStringLiteral("fileNotExists") } };
            (new NuboSimSaveDialog(connectName, channelResult(refused), parent))->start();
        }
        // The empty id is how the caller learns of the refusal, with or without a channel.
        return QString();
    }
    QString name = extra.value(QStringLiteral("fileName")).toString();
    if (name.isEmpty())
        name = QStringLiteral("New document");

    NuboSimModel::File file;
    // The id comes first because both the cloud id path and the cache path are built from it.
    file.fileId = model->newFileId();
    file.groupId = QStringLiteral("g200");
    file.parentId = QStringLiteral("0");
    file.name = name;
    file.cloudPath = QStringLiteral("My Space\\%1").arg(name);
    file.cloudIdPath = QStringLiteral("0\\%1").arg(file.fileId);
    const QFileInfo local(localPath);
    // A new document may have no local file yet; it is then entered with size 0.
    file.size = local.isFile() ? local.size() : 0;
    file.mtime = QDateTime::currentSecsSinceEpoch();
    const QString cachePath
        = win::hostHomeFile(QStringLiteral("nubo-cache/%1/%2").arg(file.fileId, name));
    file.localPath = localPath.isEmpty() ? cachePath : localPath;
    // The saved document's copy in the user's cloud folder is where the host finds it now.
    QString cloudCopy;
    if (local.isFile()) {
        cloudCopy = win::hostHomeFile(QStringLiteral("cloud/%1/%2").arg(model->user.id, name));
        QDir().mkpath(QFileInfo(cloudCopy).absolutePath());
        // QFile::copy() does not overwrite, so an earlier copy of the same name has to go first.
        QFile::remove(cloudCopy);
        // A failed copy does not stop the save: the file keeps the local path, or the cache path
        // when there is none.
        if (!QFile::copy(localPath, cloudCopy))
            cloudCopy.clear();
    }
    if (!cloudCopy.isEmpty())
        file.localPath = cloudCopy;
    model->files.append(file);
    std::fprintf(stderr, "nubo-sim: saved %s to the cloud as %s\n",
        qPrintable(localPath.isEmpty() ? file.localPath : localPath), qPrintable(file.fileId));

    if (connectName.isEmpty())
        return file.fileId;
    const QJsonObject saved { { QStringLiteral("result"), 0 },
        { QStringLiteral("fileId"), file.fileId }, { QStringLiteral("filePath"), file.localPath },
        { QStringLiteral("fileName"), file.name },
        { QStringLiteral("cloudPath"), cloudCopy.isEmpty() ? file.cloudPath : cloudCopy },
        { QStringLiteral("cachePath"), cachePath } };
    (new NuboSimSaveDialog(connectName, channelResult(saved), parent))->start();
    return file.fileId;
}

void NuboSimSaveDialog::start()
{
    // start() also runs for each retry. Connecting the signals only once keeps one failure from
    // being counted several times.
    if (!socket) {
        socket = new QLocalSocket(this);
        connect(socket, &QLocalSocket::connected, this, [this] {
            // The opening line goes before the closing one, and both carry the same window id.
            sendLine(QStringLiteral("msgType=%1&wid=%2").arg(connInit).arg(dialogWid));
            sendLine(QStringLiteral("msgType=%1&wid=%2&result=%3")
                         .arg(winClosed)
                         .arg(dialogWid, result));
            socket->flush();
            std::fprintf(
                stderr, "nubo-sim: save dialog closed its pair %s\n", qPrintable(connectName));
            QTimer::singleShot(200, this, &NuboSimSaveDialog::finish);
        });
        // An error on a socket that is still connected uses up no attempt; the timer set on
        // connecting ends the object.
        connect(socket, &QLocalSocket::errorOccurred, this, [this] {
            if (socket->state() == QLocalSocket::ConnectedState)
                return;
            if (--attemptsLeft <= 0) {
                std::fprintf(
                    stderr, "nubo-sim: save dialog cannot reach %s\n", qPrintable(connectName));
                finish();
                return;
            }
            QTimer::singleShot(retryMsec, this, &NuboSimSaveDialog::start);
        });
    }
    // Drops what the last attempt left, so that connecting starts from an unconnected socket.
    socket->abort();
    socket->connectToServer(connectName);
}

// One Base64 line per message, as the channel reads them.
void NuboSimSaveDialog::sendLine(const QString &text)
{
    socket->write(text.toUtf8().toBase64() + '\n');
}

void NuboSimSaveDialog::finish()
{
    if (socket)
        socket->disconnectFromServer();
    deleteLater();
}
