#pragma once

#include <QByteArray>
#include <QString>

class NuboSimModel;

// The account side of the cloud process: users' small pictures, downloaded into the host home,
// and the identity verification page, which here is a page among the module's own.
namespace nubosimidentity {

// "getUserThumbnail": true with the reply record when it is that request.
bool answerTyped(const QString &method, const QString &structName, const QByteArray &payload,
    QByteArray *record, QString *note);
// The pushed picture of the user who just logged in.
QByteArray loginThumbnailEvent(const NuboSimModel &model);
// The address "redirect" answers: the stand-in verification page with the asked address's query
// for the verification page, any other address unchanged.
QString redirectUrl(const QString &address);

} // namespace nubosimidentity
