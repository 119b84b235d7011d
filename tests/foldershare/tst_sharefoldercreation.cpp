/*
 * Takes the three share-folder creation dialogs through their life with a fake page and a fake
 * cloud peer. The page asks for a folder, the dialog passes that on to the cloud and returns the
 * outcome as an event; when the page then reports that it has finished, the dialog hides, waits
 * briefly, opens the new folder, may ask for an invitation, and deletes itself. Around this path
 * the tests cover lost replies, the values the page can query, retries, crashes, logout and
 * resizing. The identity state lives in a process-wide service, so the order of the rows matters.
 */
#include "foldershare/ksharefoldercreateandinvitedlg.h"
#include "foldershare/ksharefoldertemplatesubtypedlg.h"
#include "foldershare/ksharefoldertmpldlg.h"

#include "cloudwaits.h"
#include "support/fakenubopeer.h"
#include "support/nuborequesttext.h"
#include "support/pagefixtures.h"
#include "support/signedinhome.h"

#include "core/pageurls.h"
#include "hux/kcmc.h"
#include "hux/kpluginssettings.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureidentityservice.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "nubo_types.h"

namespace {

const QString bridgeName = QStringLiteral("clientAPI");
// Least time between the page's finishing call and the disappearance of the dialog; the request to
// open the folder must not go out at once.
const int openFolderDelayMs = 200;

// An unscoped enum, so a value can travel through an int column of the test data and be turned
// back with Kind(kind).
enum Kind {
    Template,
    CreateAndInvite,
    Subtype,
};

// QJsonObject keeps its keys sorted, so equal objects give equal texts and the rows can spell out
// the expected event literally.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The wait of the cases whose creation gets no reply.
const int shortTimeoutMs = 300;

// The cloud process's "createLinkFolder" reply with these result entries.
NuboIpcResult creationReply(const std::map<std::string, std::string> &entries)
{
    // The verdict on the creation lies in the "result" entry of the map; the code of the reply
    // stays at its default even when the creation is refused.
    NuboIpcResult reply;
    reply.result = entries;
    return reply;
}

// The three ids differ from one another, so an id that ends up in the wrong field changes the
// compared text.
const std::map<std::string, std::string> createdEntries { { "result", "ok" }, { "folderid", "501" },
    { "groupid", "88" }, { "linkgroupid", "7001" }, { "name", "Team" } };

// The verification state the identity service holds: -1 until the cloud process answered.
void setIdentityState(FakeNuboPeer &peer, int state)
{
    // The service is one instance for the whole process and keeps its state from row to row.
    KUserSecureIdentityService *identity = KUserSecureIdentityService::instance();
    // There is nothing to ask when the state is already right, and -1 can't be brought about by an
    // answer. The caller compares the state itself afterwards.
    if (state < 0 || identity->state() == state)
        return;
    peer.onMethod("getUserIdentityInfo", [state](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true,
            { { "userid", "u-7" }, { "need_verify", "1" },
                { "verify_result", QString::number(state) } });
    });
    // The spy is connected before the request, so an answer that comes quickly isn't missed.
    QSignalSpy updated(identity, &KUserSecureIdentityService::sigIdentityStateUpdated);
    identity->requestIdentityState();
    // A failing check leaves only this helper, not the test that called it, which is another
    // reason for the caller to compare the state again.
    QVERIFY(updated.wait());
    QCOMPARE(identity->state(), state);
}

// Filled by position in creationRoad_data(), so the order of the members is part of the rows.
struct RoadRow
{
    Kind kind;
    int identityState;
    // The page's createLinkFolder "type" (template dialog only).
    QString pageType;
    bool created;
    // createFolderShareFinished arguments.
    QJsonObject finished;
    // The openNewShareFolder request as text; empty: none is sent.
    QString openRequest;
    // The invite parameters as "process|source|type|moban_id"; empty: no invite.
    QString invite;
};

} // namespace

Q_DECLARE_METATYPE(RoadRow)

class TestShareFolderCreation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void creationRoad_data();
    void creationRoad();
    void creationReplyToThePage_data();
    void creationReplyToThePage();
    void creationWithoutReplyIsAnsweredOnce_data();
    void creationWithoutReplyIsAnsweredOnce();
    void unfinishedPageResultIsIgnored();
    void valuesForThePage();
    void retryAndCrashes_data();
    void retryAndCrashes();
    void logoutClosesTheTemplateDialog();
    void pageSizeOfTheCreationDialogs();

private:
    KxCommonWebWidget *makeDialog(Kind kind);
    QString callPage(const QString &method, const QJsonObject &args = QJsonObject());
    // Needs a living dialog; once the dialog has deleted itself the QPointer is null and this must
    // not be called.
    KxFakeWebPage *page() const { return dialog->webViewContainer()->fakePage(); }

    std::unique_ptr<FakeNuboPeer> peer;
    // Set by makeDialog(). Its turning null is the sign that the dialog has closed and deleted
    // itself.
    QPointer<KxCommonWebWidget> dialog;
};

void TestShareFolderCreation::init()
{
    QVERIFY(SignedInHome::reset());
    // Before the identity service first reads it: the service then asks for the state.
    hux::kcmc::setForTest("UserSecureIdentityVerify", "support", true);
    // The retry row of the subtype dialog expects this address with the parent id added to it.
    hux::KPluginsSettings settings;
    settings.setValue(QStringLiteral("marlo/shareFolderInviteUrl"),
        QStringLiteral("https://skymart.example.com/act/invite"));
    peer = std::make_unique<FakeNuboPeer>();
    QVERIFY(peer->answersAgain());
    // QSignalSpy stores the arguments of sigInviteMember as variants, which requires their types
    // to be registered.
    qRegisterMetaType<KCreatedFolderInfo>();
    qRegisterMetaType<QMap<QString, QString>>();
}

void TestShareFolderCreation::cleanup()
{
    // Deleting null is harmless, so it doesn't matter whether the dialog has already closed
    // itself.
    delete dialog.data();
    // Objects waiting for deleteLater() go now, while the peer still exists, and not in the middle
    // of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    peer.reset();
}

// Builds a dialog of the given kind with the same parent folder 300 and brings it to the state of
// a loaded page. The values set here come back in the expected requests.
KxCommonWebWidget *TestShareFolderCreation::makeDialog(Kind kind)
{
    if (kind == Template) {
        auto *tmpl = new KShareFolderTmplDlg(nullptr);
        tmpl->parentId = QStringLiteral("300");
        tmpl->source = QStringLiteral("cloudtab");
        tmpl->name = QStringLiteral("Q3");
        tmpl->path = QStringLiteral("Cloud\\Work");
        tmpl->pathId = QStringLiteral("0\\300");
        tmpl->templateData = QStringLiteral("{\"t\":1}");
        // These three come back in the request to open the folder as nseParentId, nseGroupId and
        // nseHwnd.
        tmpl->setNseInfo(QStringLiteral("np"), QStringLiteral("ng"), QStringLiteral("42"));
        dialog = tmpl;
        tmpl->init(shareFolderPageUrl(5) + QStringLiteral("?parentid=300"),
            QStringLiteral("marlo_share_folder_template"), true);
    } else {
        // The cast gives the conditional a common type; pointers to two different derived classes
        // have none by themselves.
        KShareFolderCreateBaseDlg *base = kind == CreateAndInvite
            ? static_cast<KShareFolderCreateBaseDlg *>(new KShareFolderCreateAndInviteDlg(nullptr))
            : new KShareFolderTemplateSubTypeDlg(nullptr);
        base->setPageParams(QStringLiteral("300"), QStringLiteral("Cloud\\Work"),
            QStringLiteral("0\\300"), QString());
        dialog = base;
        base->init(shareFolderPageUrl(5), QStringLiteral("marlo_share_folder_invite_dlg"), true);
    }
    dialog->show();
    // The fake page doesn't load by itself, so the test ends the load before it makes any bridge
    // call.
    page()->finishLoad(true);
    QCoreApplication::processEvents();
    return dialog;
}

// Returns the id of the call, with which a test picks out the answer meant for it. Pending events
// are handled first, so queued work of the dialog has run by then.
QString TestShareFolderCreation::callPage(const QString &method, const QJsonObject &args)
{
    const QString callId = page()->call(bridgeName, method, args);
    QCoreApplication::processEvents();
    return callId;
}

// Each row sets what the cloud and the page say and expects the request that opens the folder and
// the invitation. The two are independent: a created folder is opened in every case, while the
// invitation depends on the dialog, the identity state and the page's invite flag.
void TestShareFolderCreation::creationRoad_data()
{
    QTest::addColumn<RoadRow>("row");
    // The new folder extends the parent's values: Cloud\Work and Team give Cloud\Work\Team, and
    // 0\300 with the link group 7001 gives 0\300\0@7001.
    const QString tmplOpen = QStringLiteral(
        "openNewShareFolder fileid=501;groupid=88;linkgroupid=7001;msg=Done;msgToastType=ok;"
        "name=Team;nseGroupId=ng;nseHwnd=42;nseParentId=np;path=Cloud\\Work\\Team;"
        "pathId=0\\300\\0@7001;source=cloudtab;userId=u-7");
    // The two other dialogs send a shorter request, without the folder and group ids, the source
    // and the nse entries.
    const QString baseOpen
        = QStringLiteral("openNewShareFolder linkgroupid=7001;msg=Done;msgToastType=ok;name=Team;"
                         "path=Cloud\\Work\\Team;pathId=0\\300\\0@7001;userId=u-7");
    // The template dialog needs "result" to be "ok" before it accepts the finish; the objects for
    // the other dialogs below have no such entry.
    const QJsonObject tmplOk { { "result", "ok" }, { "msg", "Done" }, { "msgToastType", "ok" },
        { "moban_id", "m-12" } };
    auto base = [](bool invite) {
        return QJsonObject { { "msg", "Done" }, { "msgToastType", "ok" }, { "invite", invite } };
    };
    // Identity -1 rows first: the state cannot go back to -1 within the process.
    QTest::newRow("template, identity -1")
        << RoadRow { Template, -1, "template", true, tmplOk, tmplOpen, QString() };
    QTest::newRow("create-and-invite, invite true, identity -1")
        << RoadRow { CreateAndInvite, -1, QString(), true, base(true), baseOpen, "create|||" };
    QTest::newRow("no folder created: nothing opened, no invite, still closes")
        << RoadRow { CreateAndInvite, -1, QString(), false, base(true), QString(), QString() };
    QTest::newRow("template, no folder created")
        << RoadRow { Template, -1, "template", false, tmplOk, QString(), QString() };
    // Same as the next row but for the state: with 2 the template dialog doesn't invite, with 1 it
    // does.
    QTest::newRow("template, identity 2")
        << RoadRow { Template, 2, "template", true, tmplOk, tmplOpen, QString() };
    QTest::newRow("template from a template, identity 1") << RoadRow { Template, 1, "template",
        true, tmplOk, tmplOpen, "create|cloudtab|moban|m-12" };
    // The page's type is translated for the invitation: "template" becomes "moban", "create"
    // becomes "blank", and another word such as "copy" leaves the field empty.
    QTest::newRow("template empty folder, identity 1")
        << RoadRow { Template, 1, "create", true, tmplOk, tmplOpen, "create|cloudtab|blank|m-12" };
    QTest::newRow("template, other page type, identity 1")
        << RoadRow { Template, 1, "copy", true, tmplOk, tmplOpen, "create|cloudtab||m-12" };
    QTest::newRow("create-and-invite, invite false")
        << RoadRow { CreateAndInvite, 1, QString(), true, base(false), baseOpen, QString() };
    // State 2 doesn't hold the invitation back here, in contrast to the template dialog; this
    // dialog goes by the page's invite flag.
    QTest::newRow("create-and-invite, invite true")
        << RoadRow { CreateAndInvite, 2, QString(), true, base(true), baseOpen, "create|||" };
    // The subtype dialog invites although the page says false, so it doesn't look at the flag.
    QTest::newRow("subtype, invite false")
        << RoadRow { Subtype, 2, QString(), true, base(false), baseOpen, "create|||" };
    QTest::newRow("subtype, invite true")
        << RoadRow { Subtype, 1, QString(), true, base(true), baseOpen, "create|||" };
}

void TestShareFolderCreation::creationRoad()
{
    QFETCH(RoadRow, row);
    setIdentityState(*peer, row.identityState);
    // Stops a row whose state couldn't be reached, for example a -1 row that runs after the
    // service has had an answer.
    QCOMPARE(KUserSecureIdentityService::instance()->state(), row.identityState);
    const bool created = row.created;
    peer->onMethod("createLinkFolder", [created](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.reply(r, true,
            creationReply(created ? createdEntries
                                  : std::map<std::string, std::string> {
                                      { "result", "fail" }, { "msg", "taken" } }));
    });
    makeDialog(row.kind);
    // The spy uses the text form because the pointer has the type of the common base widget, not
    // of the class that declares the signal. The text must match the signature exactly.
    QSignalSpy invites(
        dialog.data(), SIGNAL(sigInviteMember(KCreatedFolderInfo, QMap<QString, QString>)));
    // Drops what setting the state and opening the dialog have sent, so the next comparison sees
    // the creation request alone.
    peer->clear();

    QJsonObject create { { "folderName", "Team" } };
    if (row.kind == Template)
        create.insert(QStringLiteral("type"), row.pageType);
    callPage(QStringLiteral("createLinkFolder"), create);
    QTRY_COMPARE(page()->events(QStringLiteral("createLinkFolderFinished")).size(), 1);
    // The page's type isn't passed on to the cloud; it matters only for the event and the
    // invitation.
    QCOMPARE(NuboRequestText::all(*peer),
        QStringList { QStringLiteral("createLinkFolder fileid=;groupid=;name=Team;parentId=300;"
                                     "userId=u-7") });
    peer->clear();

    // Started before the call, so the measured time can't come out shorter than the delay itself.
    QElapsedTimer clock;
    clock.start();
    callPage(QStringLiteral("createFolderShareFinished"), row.finished);
    // Right after the call the dialog is hidden but still alive, and no request has gone out: the
    // opening waits for the delay.
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog.isNull());
    QCOMPARE(peer->requests().size(), 0);
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(clock.elapsed() >= openFolderDelayMs);

    // With no folder created the list is empty, yet the dialog has closed just the same.
    QCOMPARE(NuboRequestText::all(*peer),
        row.openRequest.isEmpty() ? QStringList() : QStringList { row.openRequest });
    if (row.invite.isEmpty()) {
        // The spy keeps the recorded arguments, so they can be read after the dialog is gone.
        QCOMPARE(invites.size(), 0);
        return;
    }
    QCOMPARE(invites.size(), 1);
    const auto folder = invites.first().at(0).value<KCreatedFolderInfo>();
    QCOMPARE(QStringList({ folder.folderId, folder.linkGroupId, folder.groupId, folder.name }),
        QStringList({ "501", "7001", "88", "Team" }));
    const auto params = invites.first().at(1).value<QMap<QString, QString>>();
    // The four keys are present even when their values are empty, so "create|||" means three empty
    // entries and not missing ones.
    QCOMPARE(params.keys(), QStringList({ "moban_id", "process", "source", "type" }));
    QCOMPARE(QStringList({ params.value("process"), params.value("source"), params.value("type"),
                             params.value("moban_id") })
                 .join(QLatin1Char('|')),
        row.invite);
}

// On "ok" the event carries the folder's ids and name; on any other result it carries just msg and
// result, with missing ones as empty texts. The template dialog adds the page's type.
void TestShareFolderCreation::creationReplyToThePage_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantMap>("entries");
    QTest::addColumn<QString>("event");

    // The entry "extra" must not reach the page: the event is put together from known keys, not
    // copied from the reply.
    const QVariantMap ok { { "result", "ok" }, { "folderid", "501" }, { "groupid", "88" },
        { "linkgroupid", "7001" }, { "name", "Team" }, { "extra", "x" } };
    QTest::newRow("template, created")
        << int(Template) << "template" << ok
        << R"({"folderid":"501","groupid":"88","linkgroupid":"7001","name":"Team","result":"ok","type":"template"})";
    QTest::newRow("template, name taken")
        << int(Template) << "create"
        << QVariantMap { { "result", "fail" }, { "msg", "name taken" } }
        << R"({"msg":"name taken","result":"fail","type":"create"})";
    // A folder id alone doesn't count as success; without a result the id is withheld from the
    // page.
    QTest::newRow("template, reply without result")
        << int(Template) << "create" << QVariantMap { { "folderid", "9" } }
        << R"({"msg":"","result":"","type":"create"})";
    QTest::newRow("create-and-invite has no type")
        << int(CreateAndInvite) << QString() << ok
        << R"({"folderid":"501","groupid":"88","linkgroupid":"7001","name":"Team","result":"ok"})";
    // The comparison with "ok" is exact, so "OK" is passed on as a failure.
    QTest::newRow("subtype, OK in capitals is a failure")
        << int(Subtype) << QString() << QVariantMap { { "result", "OK" } }
        << R"({"msg":"","result":"OK"})";
}

void TestShareFolderCreation::creationReplyToThePage()
{
    QFETCH(int, kind);
    QFETCH(QString, type);
    QFETCH(QVariantMap, entries);
    QFETCH(QString, event);
    std::map<std::string, std::string> map;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        map[it.key().toStdString()] = it.value().toString().toStdString();
    peer->onMethod("createLinkFolder", [map](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.reply(r, true, creationReply(map));
    });
    makeDialog(Kind(kind));
    // The type is handed over for each kind of dialog, but only the template dialog may repeat it
    // in the event.
    callPage(QStringLiteral("createLinkFolder"),
        QJsonObject { { "folderName", "Team" }, { "type", type } });
    QTRY_COMPARE(page()->events(QStringLiteral("createLinkFolderFinished")).size(), 1);
    QCOMPARE(compact(page()->events(QStringLiteral("createLinkFolderFinished")).first().toObject()),
        event);
}

void TestShareFolderCreation::creationWithoutReplyIsAnsweredOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<CloudWaits::Lost>("lost");
    QTest::addColumn<QString>("event");

    // A fragment without braces, so the template rows can append the type: the full text is
    // {"msg":"Network error, please retry","result":"fail","type":"create"}, and the other dialogs
    // get it without the last entry.
    const QString failed = QStringLiteral(R"("msg":"Network error, please retry","result":"fail")");
    QTest::newRow("template, not sent")
        << int(Template) << CloudWaits::Lost::NotSent << "{" + failed + R"(,"type":"create"})";
    QTest::newRow("template, timed out, then a late reply")
        << int(Template) << CloudWaits::Lost::LateReply << "{" + failed + R"(,"type":"create"})";
    QTest::newRow("create-and-invite, not sent")
        << int(CreateAndInvite) << CloudWaits::Lost::NotSent << "{" + failed + "}";
    QTest::newRow("create-and-invite, timed out")
        << int(CreateAndInvite) << CloudWaits::Lost::TimedOut << "{" + failed + "}";
    QTest::newRow("subtype, timed out, then a late reply")
        << int(Subtype) << CloudWaits::Lost::LateReply << "{" + failed + "}";
    QTest::newRow("subtype, cloud gone")
        << int(Subtype) << CloudWaits::Lost::CloudGone << "{" + failed + "}";
}

// Whichever way the reply gets lost, the page must receive exactly one failure event, or it would
// wait forever or handle the creation twice.
void TestShareFolderCreation::creationWithoutReplyIsAnsweredOnce()
{
    QFETCH(int, kind);
    QFETCH(CloudWaits::Lost, lost);
    QFETCH(QString, event);

    CloudWaits::setLibraryTimeoutMs(shortTimeoutMs);
    makeDialog(Kind(kind));
    // The variable is set just around the page's call, so the one request of this test can't be
    // sent and everything after it runs normally.
    if (lost == CloudWaits::Lost::NotSent)
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
    callPage(QStringLiteral("createLinkFolder"),
        QJsonObject { { "folderName", "Team" }, { "type", "create" } });
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    // The process goes away only after the request has been sent, which sets this case apart from
    // the one that can't send at all.
    if (lost == CloudWaits::Lost::CloudGone)
        QVERIFY(CloudWaits::gone());
    QTRY_COMPARE(page()->events(QStringLiteral("createLinkFolderFinished")).size(), 1);
    QCOMPARE(compact(page()->events(QStringLiteral("createLinkFolderFinished")).first().toObject()),
        event);
    // Tells the two paths apart: without a connection the peer saw nothing, in the other cases the
    // request did arrive.
    QCOMPARE(peer->requests().size(), lost == CloudWaits::Lost::NotSent ? 0 : 1);
    // The late reply even reports a success, which must not follow the failure that the page has
    // already been told.
    if (lost == CloudWaits::Lost::LateReply)
        peer->reply(peer->requests().first(), true, creationReply(createdEntries));
    QTest::qWait(shortTimeoutMs); // Past the time-out nothing ends it again.
    QCOMPARE(page()->events(QStringLiteral("createLinkFolderFinished")).size(), 1);
}

void TestShareFolderCreation::unfinishedPageResultIsIgnored()
{
    makeDialog(Template);
    // The template dialog takes "ok" in exactly this form; another word, capitals or an empty text
    // leaves it open.
    for (const QString &result : { QStringLiteral("fail"), QStringLiteral("OK"), QString() })
        callPage(QStringLiteral("createFolderShareFinished"), QJsonObject { { "result", result } });
    QTest::qWait(2 * openFolderDelayMs); // Proves that no folder opens.
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(peer->requests().size(), 0);
}

void TestShareFolderCreation::valuesForThePage()
{
    makeDialog(Template);
    QCOMPARE(compact(PageFixtures::singleAnswer(page(), callPage("getSource")).toObject()),
        QStringLiteral(R"({"source":"cloudtab"})"));
    QCOMPARE(compact(PageFixtures::singleAnswer(page(), callPage("getName")).toObject()),
        QStringLiteral(R"({"name":"Q3"})"));
    // The template data goes out as a text with escaped quotes, not as a nested object.
    QCOMPARE(compact(PageFixtures::singleAnswer(page(), callPage("getTemplateData")).toObject()),
        QStringLiteral("{\"templateData\":\"{\\\"t\\\":1}\"}"));
    const QJsonObject login
        = PageFixtures::singleAnswer(page(), callPage("checkUserLoginInfo")).toObject();
    QCOMPARE(login.value("logined").toBool(), true);
    QCOMPARE(login.value("userid").toString(), QStringLiteral("u-7"));
    // The login answer leaves the identity state out; the page has to ask for it separately.
    QVERIFY(login.value("identityState").isUndefined());
    // The template dialog answers with a number, while the subtype dialog further down answers the
    // same question with a bool.
    QVERIFY(PageFixtures::singleAnswer(page(), callPage("getIdentityState"))
                .toObject()
                .value("identityState")
                .isDouble());
    // makeDialog() overwrites the pointer, so the first dialog has to be deleted beforehand or
    // nothing would own it any more.
    delete dialog.data();

    makeDialog(Subtype);
    QCOMPARE(compact(PageFixtures::singleAnswer(page(), callPage("getIdentityState")).toObject()),
        QStringLiteral(R"({"identityState":true})"));
}

void TestShareFolderCreation::retryAndCrashes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QUrl>("retryUrl");
    // The local page keeps its query out of the file name.
    QUrl local = QUrl::fromLocalFile(shareFolderPageUrl(5));
    // Set through QUrl because a "?" within a local path would be escaped as part of the file
    // name.
    local.setQuery(QStringLiteral("parentid=300"));
    QTest::newRow("template") << int(Template) << local;
    QTest::newRow("subtype retries on the invite page") << int(
        Subtype) << QUrl(QStringLiteral("https://skymart.example.com/act/invite?parentid=300"));
}

void TestShareFolderCreation::retryAndCrashes()
{
    QFETCH(int, kind);
    QFETCH(QUrl, retryUrl);
    makeDialog(Kind(kind));
    callPage(QStringLiteral("retry"));
    QCOMPARE(dialog->webViewContainer()->loadedUrl(), retryUrl);

    // Seven crashes in a row leave the dialog open; the eighth, after the loop, closes it.
    for (int crash = 1; crash <= 7; ++crash) {
        dialog->onCefRenderProcAbnormalTerminate(1);
        QVERIFY2(dialog->isVisible(), qPrintable(QString::number(crash)));
    }
    dialog->onCefRenderProcAbnormalTerminate(1);
    QTRY_VERIFY(dialog.isNull());
}

void TestShareFolderCreation::logoutClosesTheTemplateDialog()
{
    KCloudSvrProxy *proxy = KNuboIpcClient::instance()->cloudSvr();
    QVERIFY(proxy);
    makeDialog(Template);
    // The signal alone must not close the dialog: the user is still logged in, so it stays.
    emit proxy->loginStatusChanged();
    QCoreApplication::processEvents();
    QVERIFY(dialog);
    KNuboIpcLoginCache login;
    // Loaded, changed and saved again, so the other login values stay as they were. The save comes
    // before the signal because the dialog looks at the stored state when it's told of a change.
    loadLoginCache(login);
    login.isLogined = false;
    QVERIFY(saveLoginCache(login));
    emit proxy->loginStatusChanged();
    QTRY_VERIFY(dialog.isNull());
    // Closing on logout sends nothing to the cloud.
    QCOMPARE(peer->requests().size(), 0);
}

void TestShareFolderCreation::pageSizeOfTheCreationDialogs()
{
    makeDialog(CreateAndInvite);
    // A known starting size, so that the refused call below can be seen to change nothing.
    dialog->setFixedSize(500, 400);
    // A width of 0 makes the whole call void; the valid height of 300 isn't applied on its own.
    callPage(QStringLiteral("setDlgSize"), QJsonObject { { "width", 0 }, { "height", 300 } });
    QCOMPARE(dialog->size(), QSize(500, 400));
    callPage(QStringLiteral("setDlgSize"), QJsonObject { { "width", 320 }, { "height", 300 } });
    QCOMPARE(dialog->size(), QSize(320, 300));
}

QTEST_MAIN(TestShareFolderCreation)
#include "tst_sharefoldercreation.moc"
