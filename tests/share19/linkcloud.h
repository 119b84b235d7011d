#pragma once

#include "support/fakenubopeer.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// One document's link as an in-process cloud keeps it: answers the share requests on the fake
// peer and applies each change, so a later "getLinkInfo" shows it. Requests of a held method stay
// unanswered until the test answers them.
class LinkCloud
{
public:
    explicit LinkCloud(FakeNuboPeer &peer);

    // The requests seen so far, one short text each ("makeLinkV3 f1 reset").
    QStringList requestTexts() const;

    // The link as "getLinkInfo" reports it; sid empty means no link yet.
    QString fileId = QStringLiteral("f1");
    QString fileName = QStringLiteral("plan.docx");
    QString groupId = QStringLiteral("g1");
    QString groupStatus = QStringLiteral("private");
    QString sid;
    QString status = QStringLiteral("open");
    QString range = QStringLiteral("anyone");
    QString permission = QStringLiteral("read");
    qint64 period = 0;
    // Seconds since 1970; 0 is none.
    qint64 expireTime = 0;
    QString checkCode;
    QList<QStringList> members; // id, permission
    QStringList groupMemberIds;
    int linkInfoCode = 0;
    int makeLinkCode = 0;
    int cancelShareCode = 0;
    QString fileIdForPath;
    // Replies of "uploadShareFile" by step: file id, task id, error code, cache path.
    QMap<int, QStringList> uploadReplies;
    // Successive "getFileState" values for the document's path; the last one repeats.
    QStringList fileStates;
    bool loggedIn = true;
    QMap<QString, QString> testUploadReply { { QStringLiteral("code"), QStringLiteral("0") } };
    QStringList held;
    QList<FakeNuboPeer::Request> heldRequests;
    void open(const QString &linkSid = QStringLiteral("s1"));
    // Answers count more requests and holds every later one; onReached runs once the last of
    // those answers has gone out (at once for a count of 0).
    void holdAfter(int count, const std::function<void()> &onReached = {});
    // Answers the held requests as if they had not been held.
    void releaseHeld();

private:
    QString describe(const FakeNuboPeer::Request &request) const;
    void answer(FakeNuboPeer &peer, const FakeNuboPeer::Request &request);
    void respond(FakeNuboPeer &peer, const FakeNuboPeer::Request &request);

    FakeNuboPeer &peer;
    int fileStateIndex = 0;
    int answered = 0;
    // -1: no limit.
    int answerLimit = -1;
    std::function<void()> onLimitReached;
};
