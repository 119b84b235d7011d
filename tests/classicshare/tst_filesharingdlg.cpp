/*
 * Drives the share dialog inside the test process against a fake cloud peer. A test usually
 * installs handlers for the requests it wants answered, builds a dialog with makeDialog, calls its
 * slots or clicks its widgets, and then checks the form, the emitted signals and the requests the
 * peer recorded. Two switches make requests fail: an environment variable that leaves the IPC
 * library absent, and a short call time-out in the host's settings. Both act on requests sent
 * later, so the moment they are set matters. init gives every test and every data row a new peer
 * and clears the variable.
 */
#include "classicshare/kfilesharingdlg.h"
#include "classicshare/kfilesharingdlgui.h"
#include "classicshare/kfilesharinglogic.h"
#include "classicshare/ksettinglocalwidget.h"
#include "classicshare/ksettingoptionwidget.h"

#include "hux/kcmc.h"
#include "ipc/knuboipcclient.h"
#include "nuboipc/nuboipc.h"
#include "support/fakenubopeer.h"
#include "support/signedinhome.h"
#include "ui/kit/kcheckboxbtn.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/kiconlinkbtn.h"
#include "ui/kit/kprogressring.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"
#include "win/hosthome.h"

#include <QLabel>
#include <QPointer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include "nubo_types.h"

namespace {

using StringMap = QMap<QString, QString>;

// Used for single calls and for the link road as a whole. Short, because every timed-out row has
// to wait it out in real time.
const int shortCallTimeoutMs = 300;
// Past the time-out and what came late: nothing more may be shown by then.
const int afterTheEndMs = shortCallTimeoutMs + 100;

// How the close-link request goes: answered, never sent, or answered only after its time-out.
enum class CloseRoad { Answered, NotSent, AnsweredLate };

using Handler = FakeNuboPeer::Handler;

// How a request of a road goes without its answer.
enum class Loss { NotSent, TimedOut, CloudGone };
// What the user does once the dialog is up: waits for the link, or changes the link shown.
enum class Action { OpenOnly, AllowEditing, SetPassword };

// The values are captured by copy, so the handler may outlive the table it was made from.
Handler answer(const StringMap &values)
{
    return
        [values](FakeNuboPeer &p, const FakeNuboPeer::Request &r) { p.replyRpc(r, true, values); };
}

// Answers, then leaves the IPC library absent, so that the road's next request is never sent.
Handler thenCut(const Handler &handler)
{
    return [handler](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        // Set before the reply goes out: the reply is what makes the dialog send its next request,
        // and a cut made afterwards could come too late.
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
        handler(p, r);
    };
}

// One row of the lost-request table: which steps are answered, which request then goes missing and
// how, and what the dialog must say in the end.
struct LostStep
{
    // A local document to upload first; else a cloud document with a file id.
    bool local = false;
    Action action = Action::OpenOnly;
    // The steps before the lost one, answered.
    QMap<QString, Handler> answers;
    // The request that goes without an answer.
    QString lostMethod;
    Loss loss = Loss::NotSent;
    // The description at the end: "text|link href".
    QString description;
};

// The reply for an open, read-only company link without a password. The period is left to the
// caller, so that a test can pass one that no list row offers.
StringMap openLink(const QString &period)
{
    return { { "code", "0" }, { "sid", "s700" }, { "status", "open" }, { "checkCode", "" },
        { "permission", "read" }, { "creatorId", "u-7" }, { "ranges", "company" },
        { "expire_period", period } };
}

} // namespace

// Lets QVariant, and with it the test's data columns, carry these types. The macro has to stand at
// global scope, outside the namespace above.
Q_DECLARE_METATYPE(CloseRoad)
Q_DECLARE_METATYPE(LostStep)

class TestFileSharingDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void uploadProgress_data();
    void uploadProgress();
    void descriptionHtml_data();
    void descriptionHtml();
    void upgradeLinkParameters_data();
    void upgradeLinkParameters();
    void appTextAndFileInfo_data();
    void appTextAndFileInfo();
    void clickOnLinkCopiesOnlyWhenCopyIsOn();
    void closingUnderExec();
    void closeLinkReply_data();
    void closeLinkReply();
    void roadsEndWithoutAnAnswer_data();
    void roadsEndWithoutAnAnswer();
    void selectOptionByKey_data();
    void selectOptionByKey();
    void nativeSettingsPageSendsOnlyChoices();
    void webSettingsPageAddressAndCookie();
    void shownTextsAreNoKeys();

private:
    // A cloud document is named by its file id; a local one has an empty id and a path, and is
    // uploaded first.
    KFileSharingDlg *makeDialog(const QString &fileId, const QString &name, const QString &app,
        const QString &path = QString());

    // Replaced by init before every test and row, so handlers and recorded requests never carry
    // over.
    std::unique_ptr<FakeNuboPeer> peer;
    // Does not own the dialog. It turns null when the dialog deletes itself on closing, and the
    // tests use that as proof of the closing.
    QPointer<KFileSharingDlg> dialog;
    // Lives as long as the test object, so files written for one row are still there in the next.
    QTemporaryDir dir;
};

// Qt Test runs this before every test function and before every single data row.
void TestFileSharingDlg::init()
{
    // The web settings test finds this session id again in the cookie handed to the page.
    QVERIFY(SignedInHome::reset(QStringLiteral("sess-1")));
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    // The old peer has to go first: make_unique would otherwise build the new one while the old
    // one still exists.
    peer.reset();
    peer = std::make_unique<FakeNuboPeer>();
    // The library is up, and answers: a row that timed out leaves it taken as not answering.
    QVERIFY(KNuboIpcClient::instance()->ipcEventObject());
    QVERIFY(peer->answersAgain());
}

void TestFileSharingDlg::cleanup()
{
    // Deleting null does nothing, which covers the tests whose dialog has already deleted itself
    // and those that make none.
    delete dialog.data();
}

// Leaves the dialog hidden, so a test can still install handlers or cut the connection before
// showing it starts the link road. Call it once per test: cleanup deletes only the dialog made
// last.
KFileSharingDlg *TestFileSharingDlg::makeDialog(
    const QString &fileId, const QString &name, const QString &app, const QString &path)
{
    dialog = new KFileSharingDlg(nullptr);
    dialog->init(fileId, name, path, app, 0, 0, false, 0, QString());
    return dialog;
}

// The value is held to the range 0 to 100: -5 reads as 0%, and 150 fills the ring just as 100
// does. From 100 on the text is empty and only the full ring remains.
void TestFileSharingDlg::uploadProgress_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ring");
    QTest::newRow("below zero") << -5 << "0%" << 0;
    QTest::newRow("99") << 99 << "99%" << 99;
    QTest::newRow("100") << 100 << "" << 100;
    QTest::newRow("150") << 150 << "" << 100;
}

void TestFileSharingDlg::uploadProgress()
{
    QFETCH(int, percent);
    QFETCH(QString, text);
    QFETCH(int, ring);
    makeDialog("200001", "plan.docx", "notepad");
    dialog->onUiShowUploadProgress(percent);
    QCOMPARE(dialog->form()->progressText->text(), text);
    QCOMPARE(dialog->form()->progressRing->value(), ring);
}

// The parts are, in order, the text, the link's text and target, the tail, and the second link's
// text and target. Trailing parts may be left out of a row.
void TestFileSharingDlg::descriptionHtml_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("second");
    // %1 is the target and %2 the visible text, for the link inside the sentence and for the
    // second link alike.
    const QString link
        = R"(<a href = "%1" style="text-decoration:underline"><font color="#5087E5">%2</font></a>)";
    QTest::newRow("text only") << QStringList { "Copied" } << false
                               << R"(<span style="color:#999999">Copied</span>)"
                               << "";
    QTest::newRow("error, link, tail")
        << QStringList { "File size limit,", "please upgrade vip", "upgradevip", " then more." }
        << true
        << R"(<span style="color:#333333">File size limit,</span>)"
            + link.arg("upgradevip", "please upgrade vip")
            + R"(<span style="color:#333333"> then more.</span>)"
        << "";
    // An empty target becomes "#", an empty tail adds no span, and the second link goes to a label
    // of its own instead of the sentence.
    QTest::newRow("empty target, second link")
        << QStringList { "Failed,", "retry", "", "", "view", "viewFolder" } << true
        << R"(<span style="color:#333333">Failed,</span>)" + link.arg("#", "retry")
        << link.arg("viewFolder", "view");
    // A server's message is text: its markup adds no link that triggers an action.
    QTest::newRow("server markup stays text")
        << QStringList { R"(<a href="upgradevip">Pay & go</a>,)", "please retry", "retry" } << true
        << R"(<span style="color:#333333">&lt;a href=&quot;upgradevip&quot;&gt;Pay &amp; go&lt;/a&gt;,</span>)"
            + link.arg("retry", "please retry")
        << "";
}

void TestFileSharingDlg::descriptionHtml()
{
    QFETCH(QStringList, parts);
    QFETCH(bool, isError);
    QFETCH(QString, html);
    QFETCH(QString, second);
    makeDialog("200001", "plan.docx", "notepad");
    // A child of a hidden window never counts as visible, so the visibility check below needs the
    // dialog shown.
    dialog->show();
    // Leaves a full description with a second link behind, so a row without one also proves that
    // the old second link is taken away.
    dialog->onUiShowUrlDescription(true, "old", "a", "", "", "b", "c");
    while (parts.size() < 6)
        parts << QString();
    dialog->onUiShowUrlDescription(
        isError, parts.at(0), parts.at(1), parts.at(2), parts.at(3), parts.at(4), parts.at(5));
    QCOMPARE(dialog->form()->urlDescription->text(), html);
    QCOMPARE(dialog->form()->urlDescRetry->isVisible(), !second.isEmpty());
    if (!second.isEmpty())
        QCOMPARE(dialog->form()->urlDescRetry->text(), second);
    // These two return the raw parts. In the markup row the text still has its plain angle
    // brackets, while the label holds the escaped form.
    QCOMPARE(dialog->shownDescription(), parts.at(0));
    QCOMPARE(dialog->shownDescriptionHref(), parts.at(2));
}

// The description decides the first parameter: a message about missing space asks for
// cloud_space_disk, and another one, such as the size limit, for cloud_accessory_disk. The rest of
// the string is the same.
void TestFileSharingDlg::upgradeLinkParameters_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("params");
    QTest::newRow("space")
        << "Orvix Drive space not enough,"
        << "cloud_space_disk&position=upgrade_svip&component=public&payconfig=pc_svip";
    QTest::newRow("anything else")
        << "File size limit,"
        << "cloud_accessory_disk&position=upgrade_svip&component=public&payconfig=pc_svip";
}

void TestFileSharingDlg::upgradeLinkParameters()
{
    QFETCH(QString, description);
    QFETCH(QString, params);
    makeDialog("200001", "plan.docx", "notepad");
    dialog->onUiShowUrlDescription(true, description, "please upgrade vip", "upgradevip");
    // Drops what the dialog has sent so far, so that the first request recorded from here on is
    // the one caused by the link.
    peer->clear();
    // The target was shown as "upgradevip"; the other spelling proves that case does not matter
    // when the action is chosen.
    dialog->onUrlDescriptionLinkActivated("UpgradeVip");
    QVERIFY(peer->waitForRequests(1));
    QCOMPARE(peer->requests().first().method, QStringLiteral("showUpgradeVip"));
    QCOMPARE(peer->requests().first().args.first(), params);
}

void TestFileSharingDlg::appTextAndFileInfo_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("shownStart");
    QTest::newRow("entry after colon") << "orvix:fileRClick"
                                       << "plan.docx" << true << "plan";
    // For this file type the editing check box gives way to the enEditable widget; exactly one of
    // the two is visible in each row.
    QTest::newRow("flow chart: view only") << "notepad"
                                           << "chart.pof" << false << "chart";
    // A Hebrew name. The shown text has to begin with U+200E, the left-to-right mark, which keeps
    // the line's direction from being taken from the name.
    QTest::newRow("right to left name") << "notepad" << QStringLiteral("\u05d3\u05d5\u05d7.docx")
                                        << true << QStringLiteral("\u200e");
}

void TestFileSharingDlg::appTextAndFileInfo()
{
    QFETCH(QString, app);
    QFETCH(QString, name);
    QFETCH(bool, editable);
    QFETCH(QString, shownStart);
    makeDialog("200001", name, app);
    // The app text also decides whether the dialog is modal: it is when the text begins with
    // "orvix", with or without an entry after a colon.
    QCOMPARE(dialog->isModal(), app.startsWith("orvix"));
    dialog->show();
    QCOMPARE(dialog->form()->accessCheckBox->isVisible(), editable);
    QCOMPARE(dialog->form()->enEditable->isVisible(), !editable);
    QVERIFY2(dialog->form()->fileName->text().startsWith(shownStart),
        qPrintable(dialog->form()->fileName->text()));
    QCOMPARE(dialog->form()->fileModify->text(), QString());
}

// The click goes to the address label, not to the button. Without an address the copy button is
// off and the label must stay silent too; with one, the same click brings exactly one tip.
void TestFileSharingDlg::clickOnLinkCopiesOnlyWhenCopyIsOn()
{
    makeDialog("200001", "plan.docx", "notepad");
    dialog->show();
    QSignalSpy tips(dialog->sharingLogic(), &KFileSharingLogic::uiShowTips);
    dialog->onUiShowLightLink(QString());
    QVERIFY(!dialog->form()->copyBtn->isEnabled());
    QTest::mouseClick(dialog->form()->fileUrl, Qt::LeftButton);
    QCOMPARE(tips.size(), 0);
    dialog->onUiShowLightLink("https://pan.orvix.example/l/s1");
    QTest::mouseClick(dialog->form()->fileUrl, Qt::LeftButton);
    QCOMPARE(tips.size(), 1);
}

void TestFileSharingDlg::closingUnderExec()
{
    makeDialog("200001", "plan.docx", "orvix");
    QSignalSpy closing(dialog.data(), &KFileSharingDlg::sigCloseShareDialog);
    // exec blocks in its own event loop, so the click has to be scheduled beforehand. With the
    // dialog as its context, the timer is dropped should the dialog be gone by then.
    QTimer::singleShot(200, dialog.data(), [this] { dialog->form()->closeBtn->click(); });
    dialog->exec();
    QCOMPARE(closing.size(), 1);
    // The dialog may be deleted only by events handled after exec has returned, so the check keeps
    // the event loop turning.
    QTRY_VERIFY(dialog.isNull());
}

// The dialog closes only for a reply that succeeds, arrives in time and carries code 0. The last
// row has the same good reply as the first and differs only in its lateness. The "not sent" row's
// reply values are not used.
void TestFileSharingDlg::closeLinkReply_data()
{
    QTest::addColumn<CloseRoad>("road");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("closes");
    QTest::newRow("closed") << CloseRoad::Answered << true << "0" << true;
    QTest::newRow("refused") << CloseRoad::Answered << true << "2" << false;
    QTest::newRow("ipc failed") << CloseRoad::Answered << false << "" << false;
    QTest::newRow("not sent") << CloseRoad::NotSent << true << "0" << false;
    QTest::newRow("closed, but after the time-out")
        << CloseRoad::AnsweredLate << true << "0" << false;
}

void TestFileSharingDlg::closeLinkReply()
{
    QFETCH(CloseRoad, road);
    QFETCH(bool, ok);
    QFETCH(QString, code);
    QFETCH(bool, closes);
    // Written before the dialog is made. The temporary QSettings object is destroyed at the end of
    // the statement, which puts the value on disk.
    QSettings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("nuboipc/callTimeoutMs"), shortCallTimeoutMs);
    // In the late case no handler is installed, so the request stays open until the test itself
    // replies further down.
    if (road == CloseRoad::Answered) {
        peer->onMethod("closeLinkV3", [ok, code](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            p.replyRpc(r, ok, { { "code", code } });
        });
    }
    makeDialog("200001", "plan.docx", "notepad");
    dialog->show();
    QSignalSpy closing(dialog.data(), &KFileSharingDlg::sigCloseShareDialog);
    // Opening the dialog sends requests of its own. Clearing them makes closeLinkV3 the first one
    // recorded, and the cut below hits the close request alone.
    peer->clear();
    if (road == CloseRoad::NotSent)
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
    dialog->onCloseShareBtnClicked();
    if (road != CloseRoad::NotSent) {
        QVERIFY(peer->waitForRequests(1));
        QCOMPARE(peer->requests().first().method, QStringLiteral("closeLinkV3"));
        QCOMPARE(peer->requests().first().args, QStringList { "200001" });
    }
    if (closes) {
        // The dialog is gone from here on, so nothing of it may be touched; the spy keeps its
        // count beyond the sender's life.
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(closing.size(), 1);
        return;
    }
    // In the late case nothing but the 300 ms time-out can bring this text, as no reply has been
    // sent yet.
    QTRY_COMPARE(dialog->form()->tipMsg->text(),
        QStringLiteral("Close the share link failed, please retry."));
    if (road == CloseRoad::AnsweredLate) {
        // The user was told it failed; a reply after that changes nothing.
        peer->replyRpc(peer->requests().first(), ok, { { "code", code } });
        QTest::qWait(shortCallTimeoutMs); // Past the time-out nothing changes.
    }
    // After a failure the dialog stays open and can still be closed by hand.
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->form()->closeBtn->isEnabled());
    QCOMPARE(closing.size(), 0);
}

// Builds the rows from eleven roads and three kinds of loss. Every road gets a "not sent" and a
// "timed out" row, and two roads also get "cloud gone", which makes 24 rows. Together they lose
// each request of the link road and of the upload once at every step.
void TestFileSharingDlg::roadsEndWithoutAnAnswer_data()
{
    QTest::addColumn<LostStep>("row");
    const QString timeout = QStringLiteral("Get Cloud link timeout,|retry");
    // The newFileSaveTask answer hands out this path and the getFileState answer uses it as its
    // key, so the two have to agree. The copy is only reported as done.
    const QString cachePath = dir.filePath(QStringLiteral("cache/notes.txt"));
    // The expected end for each lost request. "private space" is a key of its own because that
    // step also sends authHttpCall, like the link quota, but fails with another text.
    const QMap<QString, QString> failures {
        { "getLightLink", "onGetLightLink ipc failed,|retry" },
        { "makeLinkV3", "onMakeLinkV3 ipc failed,|retry" },
        { "authHttpCall", "onGetUserLinkInfo failed,|retry" },
        { "changeLinkSetting", "onChangeLinkSetting ipc failed,|retry" },
        { "setLinkChkCode", "onSetLinkChkCode ipc failed,|retry" },
        { "getFileIdByFilePath", "Get fileid ipc failed,|retry" },
        { "testUpload", "onTestUploadCompleted ipc failed,|retry" },
        { "private space", "onGetPrivateInfo ipc failed,|retry" },
        { "newFileSaveTask", "onNewFileSaveTask ipc failed,|retry" },
        { "copyFileToCloudCache", "notiy copy to upload path error,|retry" },
        { "getFileState", "onGetFileStateFinished ipc error,|retry" },
    };
    // The link is made: the event carries no sid, and the account's link quota is asked.
    const Handler madeWithoutSid = [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.emitEvent("signal_notifyActionsMapForShareFile",
            { { "#method#", "makeLinkV3" }, { "fileId", "200001" }, { "code", "3" } });
        p.reply(r, true, MakeLinkV3Result());
    };
    const Handler copied = [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.reply(r, true, CopyFileToCloudCacheResult());
    };
    // Uploaded; the record names no file id, so the link road asks for it by path.
    const Handler uploaded = [cachePath](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, { { "logined", "true" }, { cachePath, "1|100|||||||||||" } });
    };

    struct Road
    {
        const char *name;
        bool local;
        Action action;
        // In the order of sending. The last entry is the step right before the lost one, and its
        // answer may carry the cut.
        QStringList answered;
        QString lost;
        // The link road has one bound for all its steps; the other requests each their own.
        bool linkBound;
    };
    // Each upload road answers one step more than the road before it, so the loss moves along the
    // sequence from the upload test to the search for the cloud id.
    const QList<Road> roads {
        { "light link", false, Action::OpenOnly, {}, "getLightLink", true },
        { "link creation", false, Action::OpenOnly, { "getLightLink" }, "makeLinkV3", true },
        { "link quota", false, Action::OpenOnly, { "getLightLink", "makeLinkV3" }, "authHttpCall",
            true },
        { "edit permission", false, Action::AllowEditing, { "getLightLink" }, "changeLinkSetting",
            false },
        { "password", false, Action::SetPassword, { "getLightLink" }, "setLinkChkCode", false },
        { "upload test", true, Action::OpenOnly, {}, "testUpload", false },
        { "private space", true, Action::OpenOnly, { "testUpload" }, "private space", false },
        { "save task", true, Action::OpenOnly, { "testUpload", "authHttpCall" }, "newFileSaveTask",
            false },
        { "copy to the cache", true, Action::OpenOnly,
            { "testUpload", "authHttpCall", "newFileSaveTask" }, "copyFileToCloudCache", false },
        { "upload state", true, Action::OpenOnly,
            { "testUpload", "authHttpCall", "newFileSaveTask", "copyFileToCloudCache" },
            "getFileState", false },
        { "cloud id after the upload", true, Action::OpenOnly,
            { "testUpload", "authHttpCall", "newFileSaveTask", "copyFileToCloudCache",
                "getFileState" },
            "getFileIdByFilePath", true },
    };
    // The usual answers. The open link with a sid is what the editing and password roads need,
    // since they change a link that already exists.
    const QMap<QString, Handler> handlers {
        { "getLightLink",
            answer({ { "code", "0" }, { "sid", "s700" }, { "status", "open" },
                { "creatorId", "u-7" } }) },
        { "testUpload", answer({ { "code", "0" } }) },
        { "authHttpCall", answer({ { "response", R"({"group":{"groupid":"g200"}})" } }) },
        { "newFileSaveTask", answer({ { "taskid", "t1" }, { "fileCachePath", cachePath } }) },
        { "copyFileToCloudCache", copied },
        { "getFileState", uploaded },
    };
    for (const Road &road : roads) {
        for (const Loss loss : { Loss::NotSent, Loss::TimedOut, Loss::CloudGone }) {
            // Cloud gone is the same end as a failed reply: two roads show it.
            if (loss == Loss::CloudGone && road.lost != "getLightLink"
                && road.lost != "newFileSaveTask")
                continue;
            LostStep row;
            row.local = road.local;
            row.action = road.action;
            // Turns the table's own name for the step back into the method that is really sent.
            row.lostMethod = road.lost == "private space" ? "authHttpCall" : road.lost;
            row.loss = loss;
            for (const QString &method : road.answered) {
                Handler handler = handlers.value(method);
                // Neither answer comes from the table as it stands: makeLinkV3 has no entry there,
                // and a road that only opens the dialog needs a getLightLink answer without a sid.
                // With the table's open link, no link would have to be made and the later steps
                // would never be reached.
                if (method == "makeLinkV3")
                    handler = madeWithoutSid;
                else if (method == "getLightLink" && road.action == Action::OpenOnly)
                    handler = answer({ { "code", "0" } });
                // The cut comes with the answer before the lost request; an action's request
                // is cut when the action is taken.
                const bool last = method == road.answered.last();
                // Roads with no answered step have no handler that could carry the cut; for them
                // the test makes it before showing the dialog.
                row.answers.insert(method,
                    loss == Loss::NotSent && last && road.action == Action::OpenOnly
                        ? thenCut(handler)
                        : handler);
            }
            // For example, link creation ends with the general time-out text when it is timed out,
            // but with "onMakeLinkV3 ipc failed," when it is not sent. The password request has no
            // shared bound, so both losses end with its own text.
            row.description
                = loss == Loss::TimedOut && road.linkBound ? timeout : failures.value(road.lost);
            const char *lossName = loss == Loss::NotSent ? "not sent"
                : loss == Loss::TimedOut                 ? "timed out"
                                                         : "cloud gone";
            // Gives names such as "save task, cloud gone", by which a single row can be picked on
            // the command line.
            QTest::addRow("%s, %s", road.name, lossName) << row;
        }
    }
}

// Loses one request of a road and checks that the dialog shows exactly one failure, with the
// expected text and link, and can be used again. A good reply sent afterwards must change nothing.
void TestFileSharingDlg::roadsEndWithoutAnAnswer()
{
    QFETCH(LostStep, row);
    QSettings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("nuboipc/callTimeoutMs"), shortCallTimeoutMs);
    // Installed before the dialog is shown, because showing it starts the road.
    for (auto it = row.answers.cbegin(); it != row.answers.cend(); ++it)
        peer->onMethod(it.key(), it.value());
    QString path;
    // The file is closed at the end of this block, so its five bytes are on disk before the dialog
    // looks at it. Truncate matters because the folder is shared by all rows.
    if (row.local) {
        path = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("words") == 5);
    }
    makeDialog(row.local ? QString() : QStringLiteral("200001"), "notes.txt", "notepad", path);
    KFileSharingLogic *logic = dialog->sharingLogic();
    // The road as a whole gets the same length as a single call. Where both run out, the rows with
    // a shared bound expect the road's text, and still only one failure.
    logic->setLinkTimeout(shortCallTimeoutMs);
    QSignalSpy shown(logic, &KFileSharingLogic::uiShowUrlDescription);
    // The signal's first argument tells an error from a plain message, so progress texts are not
    // counted. The spy is captured by reference, so each call counts afresh, which the repeated
    // check below relies on.
    const auto failuresShown = [&shown] {
        int count = 0;
        for (const QList<QVariant> &call : shown)
            count += call.first().toBool() ? 1 : 0;
        return count;
    };
    // With no step to answer, the very first request is the lost one, so the cut must be there
    // before show.
    const bool cutFirst = row.loss == Loss::NotSent && row.answers.isEmpty();
    if (cutFirst)
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
    dialog->show();
    if (row.action != Action::OpenOnly) {
        // There has to be a link before it can be changed. Cutting only after this wait leaves
        // getLightLink answered and loses the action's own request.
        QTRY_VERIFY(logic->lastResultOk());
        if (row.loss == Loss::NotSent)
            qputenv("MARLO_NUBOIPC_ABSENT", "1");
        if (row.action == Action::AllowEditing)
            dialog->onAccessCheckClicked(true);
        else
            dialog->onPasswordClicked();
    }
    if (row.loss != Loss::NotSent) {
        // A request that is never sent does not reach the peer, so only the other losses can wait
        // for it.
        QVERIFY(peer->waitForMethod(row.lostMethod));
        // Announces a broken connection on the IPC event object; the fake peer itself keeps
        // running.
        if (row.loss == Loss::CloudGone)
            QMetaObject::invokeMethod(NuboIpcEventObject(), "SocketDisconnected");
    }
    // This passes as soon as the first failure is shown; a second one would be caught by the count
    // after the final wait.
    QTRY_COMPARE(failuresShown(), 1);
    QCOMPARE(dialog->shownDescription() + '|' + dialog->shownDescriptionHref(), row.description);
    // The mask must be gone and the close button on, or the user would be locked in by a request
    // that never ends.
    QVERIFY(!dialog->form()->maskWidget->isVisible());
    QVERIFY(dialog->form()->closeBtn->isEnabled());

    // Whatever comes afterwards, the road has ended: nothing more is shown.
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    // The lost request is the latest of its method. The reply names a new sid, s701, so a road
    // that was still listening would show a link.
    const QList<FakeNuboPeer::Request> lost = peer->requestsOf(row.lostMethod);
    if (row.loss != Loss::NotSent && !lost.isEmpty())
        peer->replyRpc(lost.last(), true, { { "code", "0" }, { "sid", "s701" } });
    QTest::qWait(afterTheEndMs); // Proves that nothing more is shown.
    QCOMPARE(failuresShown(), 1);
    QCOMPARE(dialog->shownDescription() + '|' + dialog->shownDescriptionHref(), row.description);
}

// A key that matches no row selects the last one: an unknown or empty period becomes "no limit".
// Keys are matched with their case, so "Anyone" is unknown and falls to "company".
void TestFileSharingDlg::selectOptionByKey_data()
{
    QTest::addColumn<bool>("period");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one day") << true << "86400"
                             << "1 day";
    QTest::newRow("unknown period") << true << "12345"
                                    << "no limit";
    QTest::newRow("empty period") << true << ""
                                  << "no limit";
    QTest::newRow("company") << false << "company"
                             << "company";
    QTest::newRow("unknown range: last row") << false << "Anyone"
                                             << "company";
}

void TestFileSharingDlg::selectOptionByKey()
{
    QFETCH(bool, period);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    KSettingLocalWidget page(nullptr);
    // Each entry holds the label first and the key second. The order is part of the test, because
    // the last row is the fallback.
    const KSettingLocalWidget::OptionTable ranges { { "anyone", "anyone" },
        { "company", "company" } };
    const KSettingLocalWidget::OptionTable periods { { "1 hour", "3600" }, { "6 hours", "21600" },
        { "1 day", "86400" }, { "3 days", "259200" }, { "7 days", "604800" },
        { "30 days", "2592000" }, { "no limit", "0" } };
    KSettingOptionWidget *row = period ? page.periodRow() : page.rangeRow();
    KSettingLocalWidget::selectOptionByKey(row, period ? periods : ranges, key);
    QCOMPARE(row->combo->currentText(), shown);
}

// The reply's period of 12345 seconds is in no list row, so the page falls back to "no limit".
// Showing that must not send it: the link's real period would be overwritten by a mere look at the
// page.
void TestFileSharingDlg::nativeSettingsPageSendsOnlyChoices()
{
    // Selects the native settings page in place of the web page; set before the dialog is made.
    hux::kcmc::setForTest("IntranetVersion", "support", true);
    peer->onMethod("getLightLink", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, openLink("12345"));
    });
    makeDialog("200001", "plan.docx", "notepad");
    QCOMPARE(dialog->size(), QSize(450, 308));
    dialog->show();
    // A long address is elided on the form; the tooltip holds it whole.
    QTRY_COMPARE(dialog->form()->fileUrl->toolTip(),
        QStringLiteral("https://drive.orvix.example/view/l/s700?f=101"));
    QVERIFY(!dialog->form()->feedBack->isVisible());
    // Leaves the requests of the link page out, so that the zero below speaks for the settings
    // page alone.
    peer->clear();
    dialog->onMoreClicked();
    KSettingLocalWidget *page = dialog->localSettingPage();
    QVERIFY(page);
    QCOMPARE(dialog->form()->stackedWidget->currentWidget(), page);
    QCOMPARE(page->periodRow()->combo->currentText(), QStringLiteral("no limit"));
    // Lets anything the page has queued run first, so a delayed request would be counted too.
    QCoreApplication::processEvents();
    QCOMPARE(peer->requests().size(), 0);

    // Row 2 is "1 day", so the period sent must be 86400. The range was not touched and has to go
    // out empty.
    page->periodRow()->combo->setCurrentIndex(2);
    QVERIFY(peer->waitForRequests(1));
    const auto change = peer->decode<orvix::nubo::ChangeLinkSettingArg>(peer->requests().first());
    QCOMPARE(change.linkSid, std::string("s700"));
    QCOMPARE(change.period, std::string("86400"));
    QCOMPARE(change.range, std::string());
    // Going back must bring the link page to the front and keep the feedback button hidden there
    // as well.
    dialog->onBackIndexBtnClicked();
    QCOMPARE(dialog->form()->stackedWidget->currentWidget(), dialog->form()->indexPage);
    QVERIFY(!dialog->form()->feedBack->isVisible());
}

void TestFileSharingDlg::webSettingsPageAddressAndCookie()
{
    // The id contains an ampersand and an equals sign. In the address below they must appear as
    // %26 and %3D, or the id would add a query parameter of its own.
    makeDialog("1&x=2", "plan.docx", "notepad");
    dialog->show();
    dialog->onMoreClicked();
    auto *container = dialog->findChild<KxWebViewContainer *>();
    QVERIFY(container);
    // Right after the click the loading page is in front, although the container already has its
    // address.
    QCOMPARE(dialog->form()->stackedWidget->currentWidget(), dialog->form()->settingLoadingPage);
    QCOMPARE(container->loadedUrl().toString(),
        QStringLiteral("https://cache.orvix.example/orvix_assets/app/orvix_webviews/"
                       "orvix_cloud_disk/share_setting/v2/index.html?fileId=1%26x%3D2"));
    // The cookies may arrive a little later than the address. At least two are expected: the first
    // for the whole domain, the last for the drive host alone.
    QTRY_VERIFY(container->fakePage()->cookies().size() >= 2);
    for (const QNetworkCookie &cookie : container->fakePage()->cookies()) {
        // Other cookies may be present; only the session cookie has to carry the session id from
        // init, be hidden from page scripts and travel over https alone.
        if (cookie.name() != "orvix_sid")
            continue;
        QCOMPARE(cookie.value(), QByteArray("sess-1"));
        QVERIFY(cookie.isHttpOnly());
        QVERIFY(cookie.isSecure());
    }
    QCOMPARE(container->fakePage()->cookies().first().domain(), QStringLiteral(".orvix.example"));
    QCOMPARE(
        container->fakePage()->cookies().last().domain(), QStringLiteral("drive.orvix.example"));
}

// The texts a person reads, in the shipped English, on the link page and the settings page: no
// placeholder or key ("closeLink", "tipMsg") is left on a label or button.
void TestFileSharingDlg::shownTextsAreNoKeys()
{
    QTranslator english;
    QVERIFY(english.load(QDir(qEnvironmentVariable("MARLO_BIN_DIR"))
                             .filePath(QStringLiteral("../lib/mui/marlo.qm"))));
    // Installed before the dialog is made, so that texts set during its construction come out
    // translated.
    QCoreApplication::installTranslator(&english);
    hux::kcmc::setForTest("IntranetVersion", "support", true);
    peer->onMethod("getLightLink", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        p.replyRpc(r, true, openLink("12345"));
    });
    makeDialog("200001", "plan.docx", "notepad");
    dialog->show();
    // Waits for the link to arrive, so that the texts checked are those of the finished page.
    QTRY_VERIFY(!dialog->form()->fileUrl->toolTip().isEmpty());
    // Matches a lower-case start followed by at least one capitalised part, with no spaces:
    // "serverError" matches, while "password" and "Copy link" do not.
    const QRegularExpression key(QStringLiteral("^[a-z]+([A-Z][a-z0-9]*)+$"));
    // Goes through all nested widgets and returns "objectName=text" for each key found, so that a
    // failed comparison names the widget. An empty string means that none was found.
    const auto keysShown = [this, &key] {
        QStringList keys;
        for (QWidget *widget : dialog->findChildren<QWidget *>()) {
            // Hidden widgets may still hold placeholders that nobody gets to read.
            if (!widget->isVisible())
                continue;
            QString text;
            if (auto *label = qobject_cast<QLabel *>(widget))
                text = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                text = button->text();
            if (key.match(text.trimmed()).hasMatch())
                keys << widget->objectName() + QLatin1Char('=') + text;
        }
        return keys.join(QLatin1Char(' '));
    };
    QCOMPARE(keysShown(), QString());
    // The settings page is checked in a second pass, because its widgets were not visible in the
    // first.
    dialog->onMoreClicked();
    QVERIFY(dialog->localSettingPage());
    QCOMPARE(keysShown(), QString());
    // The classic folder dialog's failure line starts with the folder logic's key text.
    QVERIFY(
        !key.match(QCoreApplication::translate("KFolderSharingLogic", "serverError")).hasMatch());
    // A failed check returns before this line; the destructor of the local translator then removes
    // it.
    QCoreApplication::removeTranslator(&english);
}

// Written out because the dialog needs KCoreApplication with a domain manager set on it before any
// test runs. The result of qExec becomes the exit code, which is zero only if nothing failed.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    KDomainMgr domains;
    application.setDomainMgr(&domains);
    TestFileSharingDlg test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filesharingdlg.moc"
