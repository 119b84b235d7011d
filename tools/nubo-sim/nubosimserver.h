#pragma once

#include "nubosimlinks.h"
#include "nubosimmodel.h"
#include "nubosimuploads.h"

#include "nuboipc/nuboipcframe.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QSet>

class NuboIpcConnection;
class NuboSimListener;
class UploadShareFileResult;
namespace orvix {
namespace nubo {
class UploadShareFileArg;
}
}

// Answers the IPC library's requests from the model, one connection per client process.
class NuboSimPushServer;

class NuboSimServer : public QObject
{
    Q_OBJECT

public:
    explicit NuboSimServer(NuboSimModel *model, QObject *parent = nullptr);

    bool listen(const QString &name, QString *error);
    // A command line handed over at start or with "cmdNotify".
    void handleCommand(const QString &line);
    // Every event is also pushed there.
    void setPushServer(NuboSimPushServer *server) { pushServer = server; }

private:
    NuboSimPushServer *pushServer = nullptr;
    // Hosts that connect before it expires are told of the last login.
    QDeadlineTimer loginNewcomers { 0 };
    struct Answer
    {
        bool ok = false;
        QByteArray record;
        QString note;
    };

    void onNewConnection(int descriptor);
    void onFrame(NuboIpcConnection *client, const NuboIpcFrame &frame);
    void dropClient(NuboIpcConnection *client, const QString &error);
    void handleRequest(NuboIpcConnection *client, const NuboIpcFrame &request);
    Answer answerTyped(const NuboIpcFrame &request);
    Answer answerGeneric(const QByteArray &payload, QString *ipcMethod);
    Answer answerList(const NuboIpcFrame &request);
    void announceLogin();
    void broadcast(const NuboIpcFrame &event);
    // The three steps of sharing a document's upload: 0 is it in the cloud, 1 upload the local
    // file, 2 upload a never-saved document from a new cloud-cache copy.
    UploadShareFileResult uploadShareFile(
        const orvix::nubo::UploadShareFileArg &arg, QString *note);
    // Announces a share-file action-map event after the reply now being written.
    void postShareFileEvent(const QMap<QString, QString> &event);
    // The stand-in host saves the document into the cloud cache, then it is uploaded from there.
    bool copyIntoCloudCache(const QString &from, const QString &cachePath);
    // Pushes the transfer notifications of one task over time while anyone subscribes.
    void startTransfer(
        const QString &taskId, const QString &fileId, const QString &groupId, bool fails);

    NuboSimModel *model;
    NuboSimUploads uploads { model };
    NuboSimLinks links { model,
        [this](const QMap<QString, QString> &event) { postShareFileEvent(event); } };
    NuboSimListener *server = nullptr;
    QList<NuboIpcConnection *> clients;
    // Subscriber names ("callFrom") of the transfer notifications.
    QSet<QString> transferSubscribers;
};
