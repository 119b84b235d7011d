/*
 * Drives the process-wide identity service against a fake peer that records what the service sends
 * and lets each case answer by hand. A case saves a login record, asks for the state or opens the
 * dialog, replies to the recorded requests, then checks signals, state and the dialog's lifetime.
 * Replies come in through the event loop, so a case creates its signal spies before replying and
 * waits on them afterwards. The main function sets up the application and its domain manager
 * before the cases run.
 */
#include "hux/kcmc.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureidentitydlg.h"
#include "ipc/kusersecureidentityservice.h"
#include "support/fakenubopeer.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QPointer>
#include <QAbstractButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Saves the record from which the service learns the current user; an empty id saves one marked as
// not logged in, which is how cases sign out. A failing QVERIFY returns from this helper only, so
// the calling case runs on after it.
void logIn(const QString &userId)
{
    KNuboIpcLoginCache record;
    record.userId = userId;
    record.isLogined = !userId.isEmpty();
    QVERIFY(saveLoginCache(record));
}

// Keeps the recorded order, and lets a case pick its request without relying on whether the
// identity or the redirect request went out first. The result may be empty, so check the size
// before taking the first element.
QList<FakeNuboPeer::Request> requestsOf(const FakeNuboPeer &peer, const QString &method)
{
    QList<FakeNuboPeer::Request> found;
    for (const FakeNuboPeer::Request &r : peer.requests()) {
        if (r.method == method)
            found << r;
    }
    return found;
}

// The flags travel as strings. A need_verify of "0" switches verification off for the service,
// while verify_result "0", "1" or "2" becomes the state of that number.
QMap<QString, QString> identityReply(
    const QString &userId, const QString &needVerify, const QString &verifyResult)
{
    return { { QStringLiteral("userid"), userId }, { QStringLiteral("need_verify"), needVerify },
        { QStringLiteral("verify_result"), verifyResult } };
}

struct IdentityReplyRow
{
    // The signed-in user the state is asked for.
    QString userId;
    // The reply: its ok flag, the user it names and its verify result.
    bool ok;
    QString replyUser;
    QString verifyResult;
    // Whether the service reports an update (else an error), and its state afterwards.
    bool expectUpdated;
    // -1 means that no state is known for the user and 0 that the user is not verified; 1 and 2
    // both count as verified.
    int expectedState;
};

} // namespace

// Lets Qt Test store the row as a column value. The macro has to stand at global scope, hence its
// place after the unnamed namespace.
Q_DECLARE_METATYPE(IdentityReplyRow)

// The service is one per process, so each case logs in a user of its own; the case that turns
// verification off runs last.
class TestIdentityService : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared here and calls a _data slot for the rows of
    // its namesake, so moving a declaration changes the state that later cases start from.
    void initTestCase();
    void requestAsksStateAndPageAddress();
    void requestNeedsALoggedInUser();
    void identityReplies_data();
    void identityReplies();
    void redirectReplies_data();
    void redirectReplies();
    void dialogGetsItsAddressAndReportsTheEnd();
    void newDialogClosesThePreviousOne();
    void logoutClosesTheDialogWithoutFinishing();
    void needVerifyZeroTurnsVerificationOff();

private:
    KUserSecureIdentityService *service() { return KUserSecureIdentityService::instance(); }
    // Requests the state for the user and answers the identity request; the redirect stays.
    void answerFor(
        FakeNuboPeer &peer, const QString &userId, bool ok, const QMap<QString, QString> &values);
};

// Turns the setting on before the first use of the service in this run, then pins the starting
// point: verification needed and state -1.
void TestIdentityService::initTestCase()
{
    hux::kcmc::setForTest(
        QStringLiteral("UserSecureIdentityVerify"), QStringLiteral("support"), true);
    QVERIFY(service()->needVerify());
    QCOMPARE(service()->state(), -1);
}

void TestIdentityService::answerFor(
    FakeNuboPeer &peer, const QString &userId, bool ok, const QMap<QString, QString> &values)
{
    logIn(userId);
    // Drops requests left from earlier steps, so the count of one below covers this call alone.
    peer.clear();
    QVERIFY(service()->requestIdentityState());
    const auto identity = requestsOf(peer, QStringLiteral("getUserIdentityInfo"));
    QCOMPARE(identity.size(), 1);
    peer.replyRpc(identity.first(), ok, values);
    // Ends the address request too, so that later cases may ask again.
    peer.replyRpc(requestsOf(peer, QStringLiteral("redirect")).first(), false, {});
}

void TestIdentityService::requestAsksStateAndPageAddress()
{
    FakeNuboPeer peer;
    logIn(QStringLiteral("u-request"));
    QVERIFY(service()->requestIdentityState());
    QCOMPARE(peer.requests().size(), 2);
    const FakeNuboPeer::Request identity = peer.requests().at(0);
    QCOMPARE(identity.method, QStringLiteral("getUserIdentityInfo"));
    QCOMPARE(identity.args, QStringList { QStringLiteral("u-request") });
    QCOMPARE(identity.replySlot, QStringLiteral("onIdentityStateResponse"));
    const FakeNuboPeer::Request redirect = peer.requests().at(1);
    QCOMPARE(redirect.method, QStringLiteral("redirect"));
    // The expected address is built from the same domain lookup, so it follows the configured
    // domains. The callback address stands in the query unescaped, with its own ? and & signs.
    KDomainMgr domains;
    QCOMPARE(redirect.args,
        QStringList { domains.getDomainUrl(QStringLiteral("account"))
            + QStringLiteral("/v1/realname?cb=") + domains.getDomainUrl(QStringLiteral("folia"))
            + QStringLiteral("/crossdomain.html?action=bindPhoneSuccessed&type=certification"
                             "&from=foliaweb-folia-web-share") });

    // One identity request at a time.
    QVERIFY(!service()->requestIdentityState());
    // The refused call sent neither of its two requests, so the count is still 2.
    QCOMPARE(peer.requests().size(), 2);

    QSignalSpy updated(service(), &KUserSecureIdentityService::sigIdentityStateUpdated);
    // The two replies are independent: a failed address reply does not keep the identity reply
    // from updating the state.
    peer.replyRpc(redirect, false, {});
    peer.replyRpc(identity, true, identityReply(QStringLiteral("u-request"), "1", "1"));
    QTRY_COMPARE(updated.size(), 1);
    // User ids are compared without regard to case, and a state of 1 counts only for the user it
    // was fetched for.
    QVERIFY(service()->isVerified(QStringLiteral("U-REQUEST")));
    QVERIFY(!service()->isVerified(QStringLiteral("someone-else")));

    // A reply whose request is no longer pending is dropped.
    peer.replyRpc(identity, true, identityReply(QStringLiteral("u-request"), "1", "0"));
    // A dropped reply emits nothing to wait for, so the case waits for the delivery itself. Had
    // the reply been used, its "0" would have changed the state from 1 to 0.
    QVERIFY(peer.waitForDelivery());
    QCOMPARE(updated.size(), 1);
    QCOMPARE(service()->state(), 1);
}

void TestIdentityService::requestNeedsALoggedInUser()
{
    FakeNuboPeer peer;
    logIn(QString());
    QVERIFY(!service()->requestIdentityState());
    QVERIFY(peer.requests().isEmpty());
}

// Rows expecting -1 also show that a state does not pass to the next user: "u-e" ends at 1, yet
// "u-f", whose reply fails, ends at -1.
void TestIdentityService::identityReplies_data()
{
    QTest::addColumn<IdentityReplyRow>("row");

    QTest::newRow("verified") << IdentityReplyRow { "u-a", true, "u-a", "1", true, 1 };
    QTest::newRow("verified otherwise") << IdentityReplyRow { "u-b", true, "u-b", "2", true, 2 };
    QTest::newRow("not verified") << IdentityReplyRow { "u-c", true, "u-c", "0", true, 0 };
    // A result outside the known values still reports an update, but leaves the new user's state
    // at -1.
    QTest::newRow("unknown result keeps the state")
        << IdentityReplyRow { "u-d", true, "u-d", "3", true, -1 };
    QTest::newRow("user id in other case") << IdentityReplyRow { "u-e", true, "U-E", "1", true, 1 };
    QTest::newRow("failed reply") << IdentityReplyRow { "u-f", false, "u-f", "1", false, -1 };
    // An ok reply with result "1" is reported as an error when it names someone other than the
    // user asked for, or nobody.
    QTest::newRow("reply for another user")
        << IdentityReplyRow { "u-g", true, "u-x", "1", false, -1 };
    QTest::newRow("reply without user") << IdentityReplyRow { "u-h", true, "", "1", false, -1 };
}

void TestIdentityService::identityReplies()
{
    QFETCH(IdentityReplyRow, row);

    FakeNuboPeer peer;
    QSignalSpy updated(service(), &KUserSecureIdentityService::sigIdentityStateUpdated);
    QSignalSpy error(service(), &KUserSecureIdentityService::sigIdentityStateError);
    answerFor(peer, row.userId, row.ok,
        identityReply(row.replyUser, QStringLiteral("1"), row.verifyResult));
    // Waits for whichever signal comes first; the next check tells them apart, so an error in a
    // row that expects an update fails there.
    QTRY_COMPARE(updated.size() + error.size(), 1);
    QCOMPARE(updated.size(), row.expectUpdated ? 1 : 0);
    QCOMPARE(service()->state(), row.expectedState);
    QCOMPARE(service()->isVerified(row.userId), row.expectedState == 1 || row.expectedState == 2);
    QVERIFY(service()->needVerify());
}

void TestIdentityService::redirectReplies_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("renewed");

    QTest::newRow("address") << true << "https://account.orvix.example/signed" << true;
    // An ok reply without an address is treated like a failed one: no renewal signal, and the last
    // address stays.
    QTest::newRow("empty address") << true << "" << false;
    QTest::newRow("failed reply") << false << "https://account.orvix.example/other" << false;
}

void TestIdentityService::redirectReplies()
{
    QFETCH(bool, ok);
    QFETCH(QString, url);
    QFETCH(bool, renewed);

    FakeNuboPeer peer;
    // The row's tag makes the user unique, for instance "u-redirect-address" for the first row.
    const QString user
        = QStringLiteral("u-redirect-") + QString::fromLatin1(QTest::currentDataTag());
    logIn(user);
    QVERIFY(service()->requestIdentityState());
    const auto redirect = requestsOf(peer, QStringLiteral("redirect"));
    QCOMPARE(redirect.size(), 1);
    // Read before the reply, so the check for an unchanged address holds whatever an earlier row
    // left behind.
    const QString before = service()->lastVerificationUrl();
    QSignalSpy renew(service(), &KUserSecureIdentityService::sigVerificationUrlRenew);
    QSignalSpy updated(service(), &KUserSecureIdentityService::sigIdentityStateUpdated);
    peer.replyRpc(redirect.first(), ok, { { QStringLiteral("url"), url } });
    // Answer the identity request too, so that the next case may ask again; replies come in
    // order, so the address reply has arrived when this one has.
    peer.replyRpc(requestsOf(peer, QStringLiteral("getUserIdentityInfo")).first(), true,
        identityReply(user, "1", "1"));
    QTRY_COMPARE(updated.size(), 1);
    QCOMPARE(renew.size(), renewed ? 1 : 0);
    QCOMPARE(service()->lastVerificationUrl(), renewed ? url : before);
    if (renewed)
        QCOMPARE(renew.first().first().toString(), url);
}

void TestIdentityService::dialogGetsItsAddressAndReportsTheEnd()
{
    FakeNuboPeer peer;
    logIn(QStringLiteral("u-dialog"));
    QSignalSpy finished(service(), &KUserSecureIdentityService::sigVerificationFinish);
    service()->setAppName(QStringLiteral("notepad"));
    // The part before the colon replaces the application name set above, so "orvix:share_entry"
    // gives the name "orvix" and the entry "share_entry", not "notepad".
    service()->showVerifyDialog(nullptr, QStringLiteral("orvix:share_entry"), QStringLiteral("15"));
    QPointer<KUserSecureIdentityDlg> dialog = service()->currentDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->appName(), QStringLiteral("orvix"));
    QCOMPARE(dialog->entry(), QStringLiteral("share_entry"));
    QVERIFY(dialog->isModal());
    QVERIFY(dialog->isVisible());

    // The dialog asks for its page from the event loop; the answer reaches it.
    QVERIFY(peer.waitForRequests(1));
    const auto redirect = requestsOf(peer, QStringLiteral("redirect"));
    QCOMPARE(redirect.size(), 1);
    peer.replyRpc(redirect.first(), true,
        { { QStringLiteral("url"), QStringLiteral("https://account.orvix.example/page") } });
    QTRY_COMPARE(dialog->mainWebView()->loadedUrl(),
        QUrl(QStringLiteral("https://account.orvix.example/page")));

    // The finish signal is emitted during the click, so it is checked at once, while the dialog is
    // deleted later from the event loop and its guarded pointer has to be waited for.
    dialog->findChild<QAbstractButton *>(QStringLiteral("closeButton"))->click();
    QCOMPARE(finished.size(), 1);
    QTRY_VERIFY(dialog.isNull());
}

void TestIdentityService::newDialogClosesThePreviousOne()
{
    FakeNuboPeer peer;
    logIn(QStringLiteral("u-two"));
    service()->setAppName(QStringLiteral("notepad"));
    QSignalSpy finished(service(), &KUserSecureIdentityService::sigVerificationFinish);
    service()->showVerifyDialog(nullptr, QStringLiteral("notepad"), QString());
    QPointer<KUserSecureIdentityDlg> first = service()->currentDialog();
    service()->showVerifyDialog(nullptr, QStringLiteral("notepad"), QString());
    QPointer<KUserSecureIdentityDlg> second = service()->currentDialog();
    QVERIFY(first && second && first != second);
    // The replaced dialog is hidden at once and deleted later. It must not emit the finish signal,
    // since the verification goes on in the second dialog.
    QVERIFY(!first->isVisible());
    QTRY_VERIFY(first.isNull());
    QVERIFY(second->isVisible());
    QCOMPARE(finished.size(), 0);
    // A message from the page ends the dialog just as the close button does, with one finish
    // signal.
    second->jsAsynCall(QStringLiteral(R"({"method":"identityFinish"})"));
    QCOMPARE(finished.size(), 1);
    QTRY_VERIFY(second.isNull());
}

void TestIdentityService::logoutClosesTheDialogWithoutFinishing()
{
    FakeNuboPeer peer;
    logIn(QStringLiteral("u-logout"));
    service()->setAppName(QStringLiteral("notepad"));
    QSignalSpy finished(service(), &KUserSecureIdentityService::sigVerificationFinish);
    QSignalSpy cancelled(service(), &KUserSecureIdentityService::sigVerificationCancel);
    service()->showVerifyDialog(nullptr, QStringLiteral("notepad"), QString());
    QPointer<KUserSecureIdentityDlg> dialog = service()->currentDialog();
    QVERIFY(dialog);

    // The record is emptied before the status change is raised, so a handler that reads it finds
    // no user. The cancel signal must come before that call returns, as its check does not wait.
    logIn(QString());
    QMetaObject::invokeMethod(KNuboIpcClient::instance()->cloudSvr(), "loginStatusChanged");
    QCOMPARE(cancelled.size(), 1);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(finished.size(), 0);

    // Nobody logged in: no dialog at all.
    service()->showVerifyDialog(nullptr, QStringLiteral("notepad"), QString());
    QVERIFY(!service()->currentDialog());
}

// A single reply with need_verify "0" is enough: afterwards the service refuses state requests and
// opens no dialog, though "u-off" is still logged in.
void TestIdentityService::needVerifyZeroTurnsVerificationOff()
{
    FakeNuboPeer peer;
    QSignalSpy updated(service(), &KUserSecureIdentityService::sigIdentityStateUpdated);
    answerFor(peer, QStringLiteral("u-off"), true,
        identityReply(QStringLiteral("u-off"), QStringLiteral("0"), QStringLiteral("0")));
    QTRY_COMPARE(updated.size(), 1);
    QVERIFY(!service()->needVerify());

    // Leaves only what the calls below might send for the final check.
    peer.clear();
    QVERIFY(!service()->requestIdentityState());
    service()->showVerifyDialog(nullptr, QStringLiteral("notepad"), QString());
    QVERIFY(!service()->currentDialog());
    QVERIFY(peer.requests().isEmpty());
}

// Sets the domain manager before the tests run, which is why the file has its own main. The
// manager lives on the stack here, so it stays valid throughout qExec.
int main(int argc, char **argv)
{
    KCoreApplication app(argc, argv);
    KDomainMgr domains;
    app.setDomainMgr(&domains);
    TestIdentityService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_identityservice.moc"
