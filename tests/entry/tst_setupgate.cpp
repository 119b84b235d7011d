#include "setupfixture.h"

#include "entry/marlosetup.h"
#include "hux/kcmc.h"
#include "ipc/kusersecureidentitydlg.h"
#include "ipc/kusersecureidentityservice.h"
#include "ui/kit/ktoast.h"
#include "nuboipc/nuboipcrecords.h"
#include "win/hosthome.h"
#include "zeqlite/kxcommonwebwidget.h"
#include "zeqlite/zeqlitesupport.h"

#include <QApplication>
#include <QFile>
#include <QtTest>

namespace {

struct GateRow
{
    bool loggedIn;
    // The cloud setting "shareIdentity"; empty: unset.
    QString shareIdentity;
    bool newShareSwitch;
    // The host says it verifies identities itself.
    bool hostCapability;
    // The request family, as sendRequest names it.
    QString request;
    bool loginAsked;
    bool identityAsked;
    bool isDispatched;
};

struct IdentityRow
{
    // The request family, as sendRequest names it, and the document request's source.
    QString request;
    QString source;
    // The cloud settings of the folder roads; empty: unset.
    QString folderShareIdentity;
    QString manageMemberIdentity;
    // The identity state the cloud answers.
    int verifyResult;
    bool isDispatched;
    bool verifyDialog;
};

} // namespace

Q_DECLARE_METATYPE(GateRow)
Q_DECLARE_METATYPE(IdentityRow)

// The gate between an export call and its dialog: login, the version re-ask, the identity
// question and its exemptions, and the remote switches loaded at start-up.
class TestSetUpGate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void remoteSwitchesAtStartUp();
    void loginRetrySequence();
    void gateDecision_data();
    void gateDecision();
    void identityOutcome_data();
    void identityOutcome();
    void stateAfterVerificationOpensNothing();
    void replacedRequestDropsIdentityWait();
    void loginChangeWithoutLoginEndsTheRequest_data();
    void loginChangeWithoutLoginEndsTheRequest();
    void identityWaitEndsWithItsRequest();

private:
    // Stores one request of the named family through its export.
    void sendRequest(const QString &request, const QString &source = QString());
    bool dispatched() const;
    void answerIdentity(bool ok, int verifyResult);

    SetUpFixture *fixture = nullptr;
};

void TestSetUpGate::initTestCase()
{
    // Read once, when the set-up object and the identity service are first made.
    QSettings remote(win::hostHomeFile(QStringLiteral("fpccomb.ini")), QSettings::IniFormat);
    remote.setValue(QStringLiteral("0x3041/newshare_addMobileDevice_emergency_switch"), true);
    remote.setValue(QStringLiteral("0x502d/crossAccountTransferSwitch"), QStringLiteral("maybe"));
    remote.sync();
    hux::kcmc::setForTest(
        QStringLiteral("UserSecureIdentityVerify"), QStringLiteral("support"), true);
    fixture = new SetUpFixture;
    SetUpFixture::logOut();
}

void TestSetUpGate::cleanup()
{
    SetUpFixture::closeAll();
    fixture->peer.clear();
}

void TestSetUpGate::sendRequest(const QString &request, const QString &source)
{
    const QString app = QString::fromLatin1(SetUpFixture::appName);
    if (request == QLatin1String("file")) {
        showFileSharingDlgCommon(nullptr,
            { { "fileId", "gate-file" }, { "fileName", "a.docx" }, { "filePath", "/tmp/a.docx" },
                { "appName", app }, { "source", source } });
    } else if (request == QLatin1String("folder0")) {
        showFolderSharingDlg(nullptr, "g1", "gate-folder0", "F", "/tmp/F", app, 0, 0, false, 0);
    } else if (request == QLatin1String("folder3")) {
        showCancelSharingFolderDlg(nullptr, "gate-folder3", "g1", "F", app);
    } else if (request == QLatin1String("folder4")) {
        showCreateSharingFolderDlg(nullptr, "p1", "menu");
    } else if (request == QLatin1String("folder6")) {
        showFolderSharingDlg20Plus(
            nullptr, "gate-folder6", "g1", "lg1", "F", "/tmp/F", app, "menu", "manage_member");
    } else if (request == QLatin1String("folder9")) {
        showShareFolderCreateAndInviteDlg(nullptr, "a", "b", 400, 300, "c", "d");
    } else {
        QFAIL("unknown request family");
    }
    QVERIFY(fixture->peer.waitForDelivery());
}

bool TestSetUpGate::dispatched() const
{
    if (!fixture->requestsOf(QStringLiteral("getMethodList")).isEmpty())
        return true;
    for (QDialog *dialog : SetUpFixture::visibleDialogs<QDialog>()) {
        if (!qobject_cast<KUserSecureIdentityDlg *>(dialog))
            return true;
    }
    // The share-folder page dialogs are frameless web windows, not dialogs.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<KxCommonWebWidget *>(window) && window->isVisible())
            return true;
    }
    return false;
}

namespace {

const QString networkMessage = QStringLiteral("The network is abnormal. Please try again later.");

// The texts of the notices on screen.
QStringList toasts()
{
    QStringList shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *toast = qobject_cast<KToast *>(widget);
        if (toast && toast->isVisible())
            shown << toast->text();
    }
    return shown;
}

} // namespace

void TestSetUpGate::answerIdentity(bool ok, int verifyResult)
{
    const QList<FakeNuboPeer::Request> asked = fixture->requestsOf("getUserIdentityInfo");
    QVERIFY(!asked.isEmpty());
    fixture->peer.replyRpc(asked.last(), ok,
        { { "userid", "U1" }, { "need_verify", "1" },
            { "verify_result", QString::number(verifyResult) } });
    QVERIFY(fixture->peer.waitForDelivery());
}

void TestSetUpGate::remoteSwitchesAtStartUp()
{
    MarloSetUp *setUp = MarloSetUp::instance();
    QVERIFY(setUp->addMobileDeviceEmergencySwitch());
    QVERIFY(!setUp->crossAccountTransferEnabled());

    QFile log(win::hostHomeFile(QStringLiteral("logs/marlo-host.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY(text.contains("MarloSetUp::fpcCfgInit : fpccomb has inited"));
    // The value of the switch, not the operation's name twice.
    QVERIFY(text.contains("MarloSetUp::loadFpcAddMobileDevice : "
                          "newshare_addMobileDevice_emergency_switch:true"));
    QVERIFY(text.contains("MarloSetUp::loadFpcCrossAccountTransfer : "
                          "crossAccountTransfer_switch error"));
}

void TestSetUpGate::loginRetrySequence()
{
    sendRequest(QStringLiteral("file"));
    QCOMPARE(fixture->loginRequests(), 1);
    QVERIFY(MarloSetUp::instance()->isWaitingForLogin());
    const QList<FakeNuboPeer::Request> versions = fixture->requestsOf("getNuboVersion");
    QCOMPARE(versions.size(), 1);

    // The version answer re-checks the login and asks again while still logged out.
    NuboIpcResult version;
    version.result["nuboVersion"] = "1.0";
    fixture->peer.reply(versions.first(), true, version);
    QTRY_COMPARE(fixture->loginRequests(), 2);

    // The gate's own re-ask comes a second after it asked for the login: none in the first
    // 300 ms.
    QTest::qWait(300);
    QCOMPARE(fixture->requestsOf("getNuboVersion").size(), 1);
    QVERIFY(fixture->waitForMethod("getNuboVersion", 2, 2000));
    fixture->peer.reply(fixture->requestsOf("getNuboVersion").at(1), true, version);
    QTRY_COMPARE(fixture->loginRequests(), 3);
    QVERIFY(!dispatched());

    // The login change re-runs the gate for the request that still waits.
    SetUpFixture::logIn();
    fixture->peer.emitEvent("LoginStatusChange");
    QTRY_VERIFY(dispatched());
    QVERIFY(!MarloSetUp::instance()->isWaitingForLogin());

    // A login change nobody asked for opens nothing.
    fixture->peer.clear();
    fixture->peer.emitEvent("LoginStatusChange");
    QVERIFY(fixture->peer.waitForDelivery());
    QVERIFY(!dispatched());
    SetUpFixture::logOut();
}

void TestSetUpGate::gateDecision_data()
{
    QTest::addColumn<GateRow>("row");

    QTest::newRow("logged out, document")
        << GateRow { false, "true", false, false, "file", true, false, false };
    QTest::newRow("logged out, folder creation")
        << GateRow { false, "", false, false, "folder4", true, false, false };
    QTest::newRow("no setting, switch off")
        << GateRow { true, "", false, false, "file", false, false, true };
    QTest::newRow("no setting, default from switch")
        << GateRow { true, "", true, false, "file", false, true, false };
    QTest::newRow("setting true") << GateRow { true, "true", false, false, "file", false, true,
        false };
    QTest::newRow("setting in capitals")
        << GateRow { true, "TRUE", true, false, "file", false, false, true };
    QTest::newRow("setting false beats switch")
        << GateRow { true, "false", true, false, "file", false, false, true };
    QTest::newRow("host capability exempts")
        << GateRow { true, "true", false, true, "file", false, false, true };
    QTest::newRow("folder share") << GateRow { true, "true", false, false, "folder0", false, true,
        false };
    QTest::newRow("cancel share never asks")
        << GateRow { true, "true", false, false, "folder3", false, false, true };
    QTest::newRow("create share folder")
        << GateRow { true, "true", false, false, "folder4", false, true, false };
    QTest::newRow("manage members")
        << GateRow { true, "true", false, false, "folder6", false, true, false };
    QTest::newRow("create and invite never asks")
        << GateRow { true, "true", false, false, "folder9", false, false, true };
}

void TestSetUpGate::gateDecision()
{
    QFETCH(GateRow, row);

    if (row.loggedIn)
        SetUpFixture::logIn();
    else
        SetUpFixture::logOut();
    SetUpFixture::writeCloudSetting("usercenter", "shareIdentity",
        row.shareIdentity.isEmpty() ? QVariant() : QVariant(row.shareIdentity));
    hux::kcmc::setForTest("NewShare", "support", row.newShareSwitch);
    zeqlite::setSupportedForTest(8, row.hostCapability);

    sendRequest(row.request);
    QCOMPARE(fixture->loginRequests() > 0, row.loginAsked);
    const bool asked = !fixture->requestsOf("getUserIdentityInfo").isEmpty();
    QCOMPARE(asked, row.identityAsked);
    QCOMPARE(dispatched(), row.isDispatched);
    QCOMPARE(MarloSetUp::instance()->isWaitingForIdentity(), row.identityAsked);
    QCOMPARE(MarloSetUp::instance()->isRequestPending(), !row.loggedIn);

    // A failed answer frees the service for the next case and dispatches nothing.
    if (asked) {
        answerIdentity(false, 0);
        QVERIFY(!dispatched());
        QVERIFY(MarloSetUp::instance()->isWaitingForIdentity());
    }
    SetUpFixture::writeCloudSetting("usercenter", "shareIdentity", QVariant());
    hux::kcmc::setForTest("NewShare", "support", false);
    zeqlite::setSupportedForTest(8, false);
}

void TestSetUpGate::identityOutcome_data()
{
    QTest::addColumn<IdentityRow>("row");

    QTest::newRow("verified") << IdentityRow { "file", "", "", "", 1, true, false };
    QTest::newRow("not verified") << IdentityRow { "file", "", "", "", 0, false, true };
    QTest::newRow("state 2") << IdentityRow { "file", "", "", "", 2, false, false };
    QTest::newRow("sendasshare_ source")
        << IdentityRow { "file", "sendasshare_menu", "", "", 0, false, false };
    QTest::newRow("sendasshare_ later in source")
        << IdentityRow { "file", "menu_sendasshare_", "", "", 0, false, true };
    QTest::newRow("folder share exempt by default")
        << IdentityRow { "folder0", "", "", "", 0, true, false };
    QTest::newRow("folder share identity on")
        << IdentityRow { "folder0", "", "true", "", 0, false, true };
    QTest::newRow("create folder exempt by default")
        << IdentityRow { "folder4", "", "", "", 0, true, false };
    QTest::newRow("manage members by default")
        << IdentityRow { "folder6", "", "", "", 0, false, true };
    QTest::newRow("manage members identity off")
        << IdentityRow { "folder6", "", "", "false", 0, true, false };
    QTest::newRow("manage members with folder setting off")
        << IdentityRow { "folder6", "", "false", "", 0, false, true };
}

void TestSetUpGate::identityOutcome()
{
    QFETCH(IdentityRow, row);

    SetUpFixture::logIn();
    SetUpFixture::writeCloudSetting("usercenter", "shareIdentity", "true");
    SetUpFixture::writeCloudSetting("usercenter", "folderShareIdentity",
        row.folderShareIdentity.isEmpty() ? QVariant() : QVariant(row.folderShareIdentity));
    SetUpFixture::writeCloudSetting("usercenter", "manageMemberIdentity",
        row.manageMemberIdentity.isEmpty() ? QVariant() : QVariant(row.manageMemberIdentity));

    sendRequest(row.request, row.source);
    QVERIFY(!dispatched());
    answerIdentity(true, row.verifyResult);

    QCOMPARE(dispatched(), row.isDispatched);
    KUserSecureIdentityDlg *dialog = KUserSecureIdentityService::instance()->currentDialog();
    QCOMPARE(dialog && dialog->isVisible(), row.verifyDialog);
    QCOMPARE(MarloSetUp::instance()->isWaitingForIdentity(), !row.isDispatched);

    SetUpFixture::writeCloudSetting("usercenter", "shareIdentity", QVariant());
    SetUpFixture::writeCloudSetting("usercenter", "folderShareIdentity", QVariant());
    SetUpFixture::writeCloudSetting("usercenter", "manageMemberIdentity", QVariant());
}

void TestSetUpGate::stateAfterVerificationOpensNothing()
{
    SetUpFixture::logIn();
    SetUpFixture::writeCloudSetting("usercenter", "shareIdentity", "true");
    sendRequest(QStringLiteral("file"));
    answerIdentity(true, 0);
    QVERIFY(KUserSecureIdentityService::instance()->currentDialog());

    // The user finishes the verification; a second later the state is asked again.
    fixture->peer.clear();
    KUserSecureIdentityService::instance()->onFinish();
    QVERIFY(fixture->waitForMethod("getUserIdentityInfo", 1, 3000));
    QVERIFY(!MarloSetUp::instance()->isWaitingForIdentity());
    answerIdentity(true, 1);
    QVERIFY(!dispatched());
    SetUpFixture::writeCloudSetting("usercenter", "shareIdentity", QVariant());
}

void TestSetUpGate::replacedRequestDropsIdentityWait()
{
    SetUpFixture::logIn();
    SetUpFixture::writeCloudSetting("usercenter", "shareIdentity", "true");
    sendRequest(QStringLiteral("file"));
    answerIdentity(false, 0);
    QVERIFY(MarloSetUp::instance()->isWaitingForIdentity());

    // A request that needs no identity opens at once and ends the old wait.
    sendRequest(QStringLiteral("folder3"));
    QVERIFY(dispatched());
    QVERIFY(!MarloSetUp::instance()->isWaitingForIdentity());
    SetUpFixture::closeAll();
    fixture->peer.clear();

    // A state that someone else asks for later opens nothing again.
    // Without a domain manager the address request stays out, so the answer is false.
    KUserSecureIdentityService::instance()->requestIdentityState();
    answerIdentity(true, 1);
    QVERIFY(!dispatched());
    SetUpFixture::writeCloudSetting("usercenter", "shareIdentity", QVariant());
}

void TestSetUpGate::loginChangeWithoutLoginEndsTheRequest_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::newRow("still logged out") << QByteArray();
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 131 + 7) % 256));
    QTest::newRow("unreadable record") << noise;
}

void TestSetUpGate::loginChangeWithoutLoginEndsTheRequest()
{
    QFETCH(QByteArray, record);
    SetUpFixture::logOut();
    sendRequest(QStringLiteral("file"));
    QCOMPARE(fixture->loginRequests(), 1);
    if (!record.isEmpty()) {
        QFile cache(win::hostHomeFile(QStringLiteral("login/logincache.ini")));
        QVERIFY(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cache.write(record);
    }

    // The cloud says the login changed, but the record shows no login: the request ends, the
    // user is told, and nobody asks for the login page again.
    fixture->peer.emitEvent("LoginStatusChange");
    QTRY_VERIFY(toasts().contains(networkMessage));
    QVERIFY(!MarloSetUp::instance()->isWaitingForLogin());
    QVERIFY(!MarloSetUp::instance()->isRequestPending());
    fixture->peer.emitEvent("LoginStatusChange");
    NuboIpcResult version;
    for (const FakeNuboPeer::Request &asked : fixture->requestsOf("getNuboVersion"))
        fixture->peer.reply(asked, true, version);
    // The gate's own version re-ask a second later asks no login either.
    QVERIFY(fixture->waitForMethod("getNuboVersion", 2, 2000));
    fixture->peer.reply(fixture->requestsOf("getNuboVersion").last(), true, version);
    QVERIFY(fixture->peer.waitForDelivery());
    QCOMPARE(fixture->loginRequests(), 1);
    QVERIFY(!dispatched());
    SetUpFixture::logOut();
}

void TestSetUpGate::identityWaitEndsWithItsRequest()
{
    SetUpFixture::logIn();
    SetUpFixture::writeCloudSetting("usercenter", "shareIdentity", "true");
    sendRequest(QStringLiteral("file"));
    answerIdentity(false, 0);
    QVERIFY(MarloSetUp::instance()->isWaitingForIdentity());

    // Logged out, a later request waits for its login; the earlier identity wait is gone.
    SetUpFixture::logOut();
    fixture->peer.clear();
    sendRequest(QStringLiteral("folder3"));
    QCOMPARE(fixture->loginRequests(), 1);
    QVERIFY(!MarloSetUp::instance()->isWaitingForIdentity());

    // A state that someone else asks for, once the user is back, opens nothing before the
    // login change has run the gate.
    SetUpFixture::logIn(QStringLiteral("u1"));
    KUserSecureIdentityService::instance()->requestIdentityState();
    answerIdentity(true, 1);
    QVERIFY(!dispatched());
    QVERIFY(MarloSetUp::instance()->isWaitingForLogin());
    SetUpFixture::writeCloudSetting("usercenter", "shareIdentity", QVariant());
    SetUpFixture::logOut();
    fixture->peer.emitEvent("LoginStatusChange");
    QTRY_VERIFY(!MarloSetUp::instance()->isWaitingForLogin());
}

QTEST_MAIN(TestSetUpGate)
#include "tst_setupgate.moc"
