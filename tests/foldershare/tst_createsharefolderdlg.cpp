/*
 * Runs the dialog for creating a share folder against a fake web page and a fake cloud peer, and
 * checks what passes between the three. init() resets the signed-in state and puts up a new peer.
 * makeDialog() fills and shows a dialog and ends its page load, after which a test calls the
 * bridge through page()->call(). Results are read from the answer to a call, the events sent to
 * the page, the requests that reached the peer and the dialog's own state. cleanup() removes the
 * dialog before the peer, so nothing carries over to the next test.
 */
#include "foldershare/kcreatesharefolderdlg.h"
#include "support/dialogfixtures.h"
#include "support/nuborequesttext.h"

#include "cloudwaits.h"
#include "foldershare/kcreatesharefolderjshandler.h"
#include "support/fakenubopeer.h"
#include "support/signedinhome.h"
#include "support/pagefixtures.h"

#include "core/pageurls.h"
#include "win/hosthome.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtTest>

#include <memory>

#include "nubo_types.h"

namespace {

const QString bridgeName = QStringLiteral("clientAPI");

// Makes one comparable string of an answer or event. QJsonObject keeps its keys sorted, so
// expected texts must list them in alphabetical order: "folderid" before "groupid", "msg" before
// "result".
QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Undefined gets a word of its own, because it would otherwise turn into an empty string and
    // look the same as null.
    return value.isUndefined() ? QStringLiteral("undefined") : value.toVariant().toString();
}

// A generic request as the cloud process sees it: "method k=v;k=v" in key order.
} // namespace

class TestCreateShareFolderDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageUrlPerMode_data();
    void pageUrlPerMode();
    void bridgeIsOfferedToThePage();
    void valuesForThePage();
    void createLinkFolderRequest_data();
    void createLinkFolderRequest();
    void createLinkFolderReply_data();
    void createLinkFolderReply();
    void createLinkFolderWithoutReply_data();
    void createLinkFolderWithoutReply();
    void folderReportAndRefresh_data();
    void folderReportAndRefresh();
    void closeDlg_data();
    void closeDlg();
    void currentUrlAndRetry_data();
    void currentUrlAndRetry();
    void associatedFileInfoOnlyWhenSending();

private:
    KCreateShareFolderDlg *makeDialog(int mode = 0);
    QJsonValue answerOf(const QString &callId) const;
    // Goes through the dialog without a null check, so it may only be used while the dialog is
    // alive.
    KxFakeWebPage *page() const { return dialog->webViewContainer()->fakePage(); }

    std::unique_ptr<FakeNuboPeer> peer;
    // The dialog can delete itself after closing. The pointer then turns null, which the tests use
    // to see that it is gone.
    QPointer<KCreateShareFolderDlg> dialog;
};

void TestCreateShareFolderDlg::init()
{
    QVERIFY(SignedInHome::reset());
    peer = std::make_unique<FakeNuboPeer>();
    // A failed check in init() keeps the test function from running, so no test meets a peer that
    // does not answer.
    QVERIFY(peer->answersAgain());
}

void TestCreateShareFolderDlg::cleanup()
{
    // Does nothing when the dialog is already gone, as at the end of closeDlg().
    delete dialog.data();
    DialogFixtures::runDeferredDeletes();
    peer.reset();
    KLiteStyle::setDpiScaleForTest(0);
}

// The fixed values come back in the expected rows: d-9 as parentId, and np-1, ng-1 and 4242 as
// nseParentId, nseGroupId and nseHwnd. The dialog pointer is overwritten without deleting what it
// held, so a test that calls this twice must delete the first dialog itself.
KCreateShareFolderDlg *TestCreateShareFolderDlg::makeDialog(int mode)
{
    dialog = new KCreateShareFolderDlg(nullptr, KShareFileInfo());
    // Mode 0 leaves the dialog in the mode its constructor chose.
    if (mode)
        dialog->setMode(mode);
    // Must come before showDlg(), since the parent id is part of the page address loaded there.
    dialog->parentId = QStringLiteral("d-9");
    dialog->source = QStringLiteral("cloudtab");
    dialog->name = QStringLiteral("Q3 Plans");
    dialog->setNseInfo(QStringLiteral("np-1"), QStringLiteral("ng-1"), QStringLiteral("4242"));
    dialog->showDlg();
    // Ends the load by hand and lets queued events run, so that a test starts with a loaded page.
    page()->finishLoad(true);
    QCoreApplication::processEvents();
    return dialog;
}

// page()->call() returns an id, and the answer is looked up by it, which is why the two calls can
// be nested in the tests.
QJsonValue TestCreateShareFolderDlg::answerOf(const QString &callId) const
{
    return PageFixtures::singleAnswer(page(), callId);
}

void TestCreateShareFolderDlg::pageUrlPerMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("parentId");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("title");

    // A null parent id tells the test not to set one, and the address then falls back to
    // parentid=0.
    QTest::newRow("plain, root by default") << 0 << QString() << "/create?parentid=0"
                                            << "Orvix CloudDisk - New Share Folder";
    QTest::newRow("plain, inside a folder") << 4 << "d-17"
                                            << "/create?parentid=d-17"
                                            << "Orvix CloudDisk - New Share Folder";
    // Mode 8 changes both the route and the window title, while 0 and 4 share theirs.
    QTest::newRow("send files") << 8 << "d-17"
                                << "/create_byfile?parentid=d-17"
                                << "Use Share Folder Send";
}

void TestCreateShareFolderDlg::pageUrlPerMode()
{
    QFETCH(int, mode);
    QFETCH(QString, parentId);
    QFETCH(QString, route);
    QFETCH(QString, title);

    dialog = new KCreateShareFolderDlg(nullptr, KShareFileInfo());
    dialog->setMode(mode);
    // Only a null string skips the assignment. An empty but non-null one would be assigned.
    if (!parentId.isNull())
        dialog->parentId = parentId;
    QCOMPARE(dialog->pageUrl(), shareFolderPageUrl(4) + route);
    QCOMPARE(dialog->windowTitle(), title);

    QCOMPARE(dialog->showDlg(), 0);
    QVERIFY(dialog->isVisible());
    // The dialog reports the logical address, while the view loads a local index.html with the
    // route as its fragment. For d-17 in mode 4 the part after "#" is "/create?parentid=d-17".
    QCOMPARE(dialog->currentPageUrl(), shareFolderPageUrl(4) + route);
    // Checked first because last() must not be called on an empty list.
    QVERIFY(!page()->loadedUrls().isEmpty());
    const QUrl loaded = page()->loadedUrls().last();
    QVERIFY(loaded.isLocalFile());
    QVERIFY(loaded.toLocalFile().endsWith(QLatin1String("createsharefolder/index.html")));
    QCOMPARE(loaded.fragment(), route);
}

void TestCreateShareFolderDlg::bridgeIsOfferedToThePage()
{
    makeDialog();
    QVERIFY(dialog->jsHandler());
    QVERIFY(page()->bridgeNames().contains(bridgeName));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!dialog->isModal());

    // The application name in the file info makes this dialog modal. The one from makeDialog()
    // gets an empty info and is not.
    KShareFileInfo fromOffice;
    fromOffice.appName = QStringLiteral("tabo:sheet");
    QPointer<KCreateShareFolderDlg> modal = new KCreateShareFolderDlg(nullptr, fromOffice);
    QVERIFY(modal->isModal());
    // It was never shown, so no close will delete it, and cleanup() knows only the dialog member.
    delete modal.data();
}

// The source and name are those set in makeDialog(). No error has occurred, so the message text is
// present but empty.
void TestCreateShareFolderDlg::valuesForThePage()
{
    makeDialog();
    QCOMPARE(compact(answerOf(page()->call(bridgeName, "getSource"))), R"({"source":"cloudtab"})");
    QCOMPARE(compact(answerOf(page()->call(bridgeName, "getName"))), R"({"name":"Q3 Plans"})");
    QCOMPARE(compact(answerOf(page()->call(bridgeName, "getErrorMsg"))), R"({"msgtext":""})");

    // Both effects of setDlgSize are checked: the signal fires exactly once with the given size,
    // and the dialog itself takes that size.
    QList<QSize> sizes;
    connect(dialog->jsHandler(), &KCreateShareFolderJsHandler::sigChangeDlgSize, this,
        [&sizes](int w, int h) { sizes << QSize(w, h); });
    page()->call(bridgeName, "setDlgSize", PageFixtures::objectOf(R"({"width":500,"height":310})"));
    QCOMPARE(sizes, QList<QSize> { QSize(500, 310) });
    QCOMPARE(dialog->size(), QSize(500, 310));
    QVERIFY(peer->requests().isEmpty());
}

// An empty "sent" column means that no request may reach the peer. A missing name is answered just
// like an empty one.
void TestCreateShareFolderDlg::createLinkFolderRequest_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("sent");

    QTest::newRow("empty name is refused") << R"({"folderName":""})"
                                           << R"({"errormsg":"folderName is empty"})"
                                           << "";
    QTest::newRow("missing name is refused") << "{}"
                                             << R"({"errormsg":"folderName is empty"})"
                                             << "";
    // The non-ASCII character has to reach the peer unchanged, and d-9 is the parent id from
    // makeDialog().
    QTest::newRow("a name creates the folder")
        << R"({"folderName":"Team 北"})"
        << "{}"
        << "createLinkFolder groupid=;name=Team 北;parentId=d-9;userId=u-7";
}

void TestCreateShareFolderDlg::createLinkFolderRequest()
{
    QFETCH(QString, args);
    QFETCH(QString, answer);
    QFETCH(QString, sent);

    makeDialog();
    QCOMPARE(compact(answerOf(
                 page()->call(bridgeName, "createLinkFolder", PageFixtures::objectOf(args)))),
        answer);
    // Absence can only be shown by waiting a while, so a refused call gets a short wait in which
    // no request may arrive.
    if (sent.isEmpty()) {
        QVERIFY(!peer->waitForRequests(1, 200));
        return;
    }
    QVERIFY(peer->waitForRequests(1));
    // The request names the slot that takes its reply. The refresh request in
    // folderReportAndRefresh() names none.
    QCOMPARE(peer->requests().first().replySlot, QStringLiteral("onCreateLinkFolderFinishes"));
    QCOMPARE(NuboRequestText::of(*peer, peer->requests().first()), sent);
}

void TestCreateShareFolderDlg::createLinkFolderReply_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariantMap>("reply");
    QTest::addColumn<QString>("event");

    // The "msg" entry is there to be dropped: a success passes on the ids, the name and the
    // result, a failure only msg and result.
    const QVariantMap created { { "result", "ok" }, { "folderid", "d-50" }, { "groupid", "g-1" },
        { "linkgroupid", "lg-50" }, { "name", "Team" }, { "msg", "ignored" } };
    QTest::newRow("created")
        << true << 0 << created
        << R"({"folderid":"d-50","groupid":"g-1","linkgroupid":"lg-50","name":"Team","result":"ok"})";
    QTest::newRow("refused") << true << 0
                             << QVariantMap { { "result", "fail" }, { "msg", "fileNameConflict" } }
                             << R"({"msg":"fileNameConflict","result":"fail"})";
    // The result is compared with case, so "OK" takes the failure form and its folderid is not
    // passed on.
    QTest::newRow("result in another case is no success")
        << true << 0 << QVariantMap { { "result", "OK" }, { "folderid", "d-1" } }
        << R"({"msg":"","result":"OK"})";
    // Keys missing from the reply reach the page as empty strings, not as missing keys.
    QTest::newRow("empty reply") << true << 0 << QVariantMap() << R"({"msg":"","result":""})";
    // The page decides from the map alone, whatever the code says.
    QTest::newRow("map wins over the code")
        << true << 5 << created
        << R"({"folderid":"d-50","groupid":"g-1","linkgroupid":"lg-50","name":"Team","result":"ok"})";
    // A lost reply carries no map; the page still hears of the end.
    QTest::newRow("lost reply") << false << 0 << created << R"({"msg":"","result":""})";
}

void TestCreateShareFolderDlg::createLinkFolderReply()
{
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(QVariantMap, reply);
    QFETCH(QString, event);

    makeDialog();
    page()->call(
        bridgeName, "createLinkFolder", PageFixtures::objectOf(R"({"folderName":"Team"})"));
    QVERIFY(peer->waitForRequests(1));
    NuboIpcResult result;
    result.code = code;
    // The peer's result holds std::string keys and values, so the row's map is converted entry by
    // entry.
    for (auto it = reply.cbegin(); it != reply.cend(); ++it)
        result.result[it.key().toStdString()] = it.value().toString().toStdString();
    peer->reply(peer->requests().first(), ok, result);
    // The reply arrives through the event loop, so the check is repeated until the event shows up
    // or the time runs out.
    QTRY_COMPARE(page()->events(QStringLiteral("createLinkFolderFinished")).size(), 1);
    QCOMPARE(compact(page()->events(QStringLiteral("createLinkFolderFinished")).first()), event);
    QVERIFY(dialog);
    // Even a successful reply leaves the dialog's record empty. It is filled when the page calls
    // shareFolderUpload, as folderReportAndRefresh() shows.
    QCOMPARE(dialog->fileInfo().fileId, QString());
}

// Each row is another way to end up without a timely reply, and all of them must give the page the
// same single failure event.
void TestCreateShareFolderDlg::createLinkFolderWithoutReply_data()
{
    QTest::addColumn<CloudWaits::Lost>("lost");
    QTest::newRow("not sent") << CloudWaits::Lost::NotSent;
    QTest::newRow("timed out") << CloudWaits::Lost::TimedOut;
    QTest::newRow("timed out, then a late reply") << CloudWaits::Lost::LateReply;
    QTest::newRow("cloud gone") << CloudWaits::Lost::CloudGone;
}

void TestCreateShareFolderDlg::createLinkFolderWithoutReply()
{
    QFETCH(CloudWaits::Lost, lost);
    // Well below the five seconds QTRY_COMPARE waits by default, so the time-out rows end within
    // that check.
    const int shortTimeoutMs = 300;
    CloudWaits::setLibraryTimeoutMs(shortTimeoutMs);
    makeDialog();
    if (lost == CloudWaits::Lost::NotSent)
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
    page()->call(
        bridgeName, "createLinkFolder", PageFixtures::objectOf(R"({"folderName":"Team"})"));
    // Unset right after the call and before the first check. A failing check returns from the
    // function at once and would leave the variable set for later tests.
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    if (lost == CloudWaits::Lost::CloudGone)
        QVERIFY(CloudWaits::gone());
    // The page hears of the end once, as a failure it shows, and may try again.
    QTRY_COMPARE(page()->events(QStringLiteral("createLinkFolderFinished")).size(), 1);
    QCOMPARE(compact(page()->events(QStringLiteral("createLinkFolderFinished")).first()),
        QStringLiteral(R"({"msg":"Network error, please retry","result":"fail"})"));
    // One request at most: a lost reply does not make the dialog send again by itself.
    QCOMPARE(peer->requests().size(), lost == CloudWaits::Lost::NotSent ? 0 : 1);
    // The late reply reports a success, so it would show up as a second event if it were still
    // accepted.
    if (lost == CloudWaits::Lost::LateReply) {
        NuboIpcResult created;
        created.result = { { "result", "ok" }, { "folderid", "d-50" } };
        peer->reply(peer->requests().first(), true, created);
    }
    QTest::qWait(shortTimeoutMs); // Past the time-out nothing ends it again.
    QCOMPARE(page()->events(QStringLiteral("createLinkFolderFinished")).size(), 1);
    QVERIFY(dialog);
}

// The record column is name, file id, group id and link group id joined by "|". An untouched
// record is therefore "|||".
void TestCreateShareFolderDlg::folderReportAndRefresh_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("sent");

    // The refresh carries the ng-1 and np-1 given in makeDialog(), not the ids of the created
    // folder.
    QTest::newRow("created folder becomes the record")
        << R"({"succeed":true,"linkgroupid":"lg-3","groupid":"g-3","folderid":"d-3","name":"Team"})"
        << "Team|d-3|g-3|lg-3"
        << "refreshFileListPanel nseGroupId=ng-1;nseParentId=np-1;userId=u-7";
    QTest::newRow("not succeeded leaves the record")
        << R"({"succeed":false,"linkgroupid":"lg-3","groupid":"g-3","folderid":"d-3","name":"Team"})"
        << "|||"
        << "";
    // A missing "succeeded" flag counts as false, even though a folder id is given.
    QTest::newRow("no flag at all") << R"({"folderid":"d-3"})"
                                    << "|||"
                                    << "";
}

void TestCreateShareFolderDlg::folderReportAndRefresh()
{
    QFETCH(QString, args);
    QFETCH(QString, record);
    QFETCH(QString, sent);

    makeDialog();
    page()->call(bridgeName, "shareFolderUpload", PageFixtures::objectOf(args));
    // Read without waiting, so the record must be filled by the time the bridge call returns.
    const KShareFileInfo info = dialog->fileInfo();
    QCOMPARE(QStringList({ info.fileName, info.fileId, info.groupId, info.linkGroupId }).join('|'),
        record);
    if (sent.isEmpty()) {
        QVERIFY(!peer->waitForRequests(1, 200));
    } else {
        QVERIFY(peer->waitForRequests(1));
        QCOMPARE(NuboRequestText::of(*peer, peer->requests().first()), sent);
        QVERIFY(peer->requests().first().replySlot.isEmpty());
    }
    // Plain creation keeps the dialog open until the page closes it.
    QVERIFY(dialog && dialog->isVisible());
}

// The request for "new" describes the folder from the earlier report (d-3, g-3, lg-3). The "id"
// passed with the call does not appear in it.
void TestCreateShareFolderDlg::closeDlg_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("sent");

    QTest::newRow("new opens the folder")
        << R"({"actionType":"new","id":"x"})"
        << "openNewShareFolder fileid=d-3;groupid=g-3;linkgroupid=lg-3;name=Team;nseGroupId=ng-1;"
           "nseHwnd=4242;nseParentId=np-1;userId=u-7";
    QTest::newRow("cancel sends nothing") << R"({"actionType":"cancel"})"
                                          << "";
    QTest::newRow("another case of new sends nothing") << R"({"actionType":"New"})"
                                                       << "";
}

void TestCreateShareFolderDlg::closeDlg()
{
    QFETCH(QString, args);
    QFETCH(QString, sent);

    makeDialog();
    page()->call(bridgeName, "shareFolderUpload",
        PageFixtures::objectOf(
            R"({"succeed":true,"linkgroupid":"lg-3","groupid":"g-3","folderid":"d-3","name":"Team"})"));
    // The report sends a refresh request of its own. It is awaited and cleared so that the first
    // request seen below comes from closeDlg.
    QVERIFY(peer->waitForRequests(1));
    peer->clear();

    page()->call(bridgeName, "closeDlg", PageFixtures::objectOf(args));
    // The dialog is hidden and its address emptied at once, but the object lives on until deferred
    // deletes run. It thus outlasts the bridge call that asked for the close.
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->currentPageUrl(), QString());
    DialogFixtures::runDeferredDeletes();
    QVERIFY(!dialog);
    if (sent.isEmpty()) {
        QVERIFY(!peer->waitForRequests(1, 200));
        return;
    }
    // Checked after the dialog is gone, so the request must reach the peer without it.
    QVERIFY(peer->waitForRequests(1));
    QCOMPARE(NuboRequestText::of(*peer, peer->requests().first()), sent);
}

// Addresses are taken from the cloud host and from the module's own page, the latter as a plain
// path or a file address. The port counts too: the cloud host on 8443 is refused.
void TestCreateShareFolderDlg::currentUrlAndRetry_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("taken");

    const QString modulePage
        = localPagePath(QStringLiteral("mui/default/res/createsharefolder/index.html"));
    QTest::newRow("cloud page") << "https://pages.orvix.example/create?x=1" << true;
    QTest::newRow("page of the module") << modulePage + "#/create?parentid=7" << true;
    QTest::newRow("page of the module as an address")
        << QUrl::fromLocalFile(modulePage).toString() + "#/create" << true;
    QTest::newRow("foreign site") << "https://elsewhere.example.net/create" << false;
    QTest::newRow("cloud host on another port") << "https://pages.orvix.example:8443/" << false;
    QTest::newRow("file outside the module") << "file:///opt/pages/create.html#/create" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("relative text") << "create?parentid=0" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCreateShareFolderDlg::currentUrlAndRetry()
{
    QFETCH(QString, url);
    QFETCH(bool, taken);

    makeDialog();
    const QString before = dialog->currentPageUrl();
    page()->call(bridgeName, "setCurrentUrl", QJsonObject { { "url", url } });
    // A refused address leaves the earlier one in place instead of clearing it.
    QCOMPARE(dialog->currentPageUrl(), taken ? url : before);

    // retry must load exactly once more, and after a refusal it loads the earlier address, so the
    // refused one never gets to the view.
    const int loads = page()->loadedUrls().size();
    page()->call(bridgeName, "retry");
    QCOMPARE(page()->loadedUrls().size(), loads + 1);
    QCOMPARE(page()->loadedUrls().last(), pageAddress(taken ? url : before));
}

void TestCreateShareFolderDlg::associatedFileInfoOnlyWhenSending()
{
    makeDialog();
    QCOMPARE(compact(answerOf(page()->call(bridgeName, "getAssociatedFileInfo"))), "{}");
    // Must go before the next makeDialog() overwrites the pointer, or cleanup() could no longer
    // reach it.
    delete dialog.data();

    makeDialog(8);
    KShareFileInfo first;
    first.fileName = QStringLiteral("minutes.docx");
    first.filePath = QStringLiteral("/home/u/minutes.docx");
    KShareFileInfo second;
    second.fileName = QStringLiteral("plan.xlsx");
    second.fileId = QStringLiteral("f-2");
    // The list holds pointers to local objects, which stay alive until the page has its answer.
    QList<KShareFileInfo *> files { &first, &second };
    dialog->setSendFiles(files);
    const QJsonObject result = answerOf(page()->call(bridgeName, "getAssociatedFileInfo"))
                                   .toObject()
                                   .value("result")
                                   .toObject();
    // With two files the answer names the first one and gives the count as 2.
    QCOMPARE(result.value("fileName").toString(), QStringLiteral("minutes.docx"));
    QCOMPARE(result.value("fileCount").toInt(), 2);
    QVERIFY(
        result.value("fileIcon").toString().startsWith(QLatin1String("data:image/png;base64,")));
}

// The .moc file has to be included below because a class with Q_OBJECT is declared in this source
// file.
QTEST_MAIN(TestCreateShareFolderDlg)
#include "tst_createsharefolderdlg.moc"
