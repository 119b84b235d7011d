#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class NuboSimModel;

// The share links of the cloud process, kept in the model for the process's lifetime: the light
// link of a document, making and resetting a link, its settings, check code, members and
// closing, and ending a document's share. Every change is also announced as a share-file action-map
// event whose "#method#" names the request.
class NuboSimLinks
{
public:
    using EventSink = std::function<void(const QMap<QString, QString> &event)>;

    NuboSimLinks(NuboSimModel *model, EventSink sink);

    // A typed link request: true with the reply record when it is one of these methods.
    bool answerTyped(const QString &method, const QString &structName, const QByteArray &payload,
        QByteArray *record, QString *note);
    // A string-list link request ("getLightLink", "closeLinkV3"); false for any other method.
    bool answerList(const QString &method, const QStringList &args, QMap<QString, QString> *values,
        QString *note);
    // The JSON text that an "authHttpCall" request's authData path answers; empty when unknown.
    QString authHttpResponse(const QString &requestJson, QString *note);

    // The service address that shared links live under.
    static QString linkUrl(const QString &sid);

private:
    QByteArray makeLink(const QByteArray &payload, QString *note);
    QByteArray changeSetting(const QByteArray &payload, QString *note);
    QByteArray setCheckCode(const QByteArray &payload, QString *note);
    QByteArray cancelLink(const QByteArray &payload, QString *note);
    QByteArray editMembers(const QByteArray &payload, QString *note);
    QByteArray cancelFileShare(const QByteArray &payload, QString *note);

    NuboSimModel *model;
    EventSink sink;
};
