/*
 * Opens the folder sharing dialog against a fake cloud peer and checks what the user sees in its
 * form. Before each test, init resets the signed-in home and replaces the peer; openDialog then
 * builds the dialog, and showing it starts the requests. Handlers and other conditions therefore
 * have to be in place before show. Results arrive through the event loop, so the tests wait on a
 * widget or on the peer's request list before they compare.
 */
#include "foldershare/kfoldersharingdlg.h"

#include "cloudwaits.h"

#include "classicshare/kfilesharingdlgui.h"
#include "classicshare/kfilesharinglogic.h"
#include "core/marlomodule.h"
#include "foldershare/kfoldersharesettingwebviewbridge.h"
#include "foldershare/kfoldersharinglogic.h"
#include "hux/huxdirs.h"
#include "support/fakenubopeer.h"
#include "support/signedinhome.h"
#include "ui/kit/kcheckboxbtn.h"
#include "ui/kit/keasyflaticonbutton.h"
#include "ui/kit/kiconlinkbtn.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QtTest>

#include <dlfcn.h>

#include "nubo_types.h"

namespace {

const QString inviteUrl = QStringLiteral("https://pan.orvix.example/join/inv-88");
const int shortTimeoutMs = 300;

// Requests with an empty structName are left out, so they do not disturb the comparisons and
// counts below.
QStringList methods(const FakeNuboPeer &peer)
{
    QStringList names;
    for (const FakeNuboPeer::Request &request : peer.requests()) {
        if (!request.structName.isEmpty())
            names << request.method;
    }
    return names;
}

} // namespace

class TestFolderSharingDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sharedFolderFormAndCloseAfterTheFirstResult();
    void membersPageAndBackToTheLink();
    void roadWithoutReplyShowsItsFailure_data();
    void roadWithoutReplyShowsItsFailure();

private:
    KFolderSharingDlg *openDialog(const QString &fileId);

    std::unique_ptr<FakeNuboPeer> peer;
    // Becomes null if the dialog is destroyed during a test, so cleanup never deletes it twice.
    QPointer<KFolderSharingDlg> dialog;
    KDcInfoC dcInfo;
};

void TestFolderSharingDlg::initTestCase()
{
    // The module is installed beside the host's libraries, as the add-on library is.
    Dl_info info = {};
    // dladdr finds the library that contains the given function, and dli_fbase is the address
    // where that library is loaded. That base serves as the module handle.
    QVERIFY(dladdr(reinterpret_cast<void *>(&hux::dirs::frameworks), &info));
    MarloModule::instance()->setModuleHandle(static_cast<HMODULE>(info.dli_fbase));
}

void TestFolderSharingDlg::init()
{
    QVERIFY(SignedInHome::reset());
    // The old peer is destroyed first; assigning the new one directly would have both alive while
    // the second is being built.
    peer.reset();
    peer = std::make_unique<FakeNuboPeer>();
    QVERIFY(peer->answersAgain());
    KDcInfoC::clearPostedEvents();
}

void TestFolderSharingDlg::cleanup()
{
    // A failed check returns from the test at once and skips its own unset, so the variable is
    // cleared here too before the next row.
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    delete dialog.data();
}

// A fileId of "0" stands for a folder that is already shared and leads straight to the link
// request; "502" begins with the check. The group id "9001" comes back in the address of the
// members page. The dialog has no parent, so cleanup deletes it.
KFolderSharingDlg *TestFolderSharingDlg::openDialog(const QString &fileId)
{
    dialog = new KFolderSharingDlg(nullptr);
    dialog->init(QStringLiteral("9001"), fileId, QStringLiteral("Plans"),
        QStringLiteral("/nonexistent/Plans"), QStringLiteral("homedeck"), 0, 0, false, 7,
        QString());
    return dialog;
}

void TestFolderSharingDlg::sharedFolderFormAndCloseAfterTheFirstResult()
{
    // The handler keeps the request instead of answering, which holds the dialog in its waiting
    // state until the test replies.
    QList<FakeNuboPeer::Request> held;
    peer->onMethod("getGroupInviteLink",
        [&held](FakeNuboPeer &, const FakeNuboPeer::Request &request) { held << request; });
    KFolderSharingDlg *shown = openDialog(QStringLiteral("0"));
    KFileSharingDlgUi *ui = shown->form();
    // The dialog is not shown yet, so isVisible would be false for any child. isHidden tells the
    // widgets that were hidden on purpose.
    for (QWidget *widget :
        std::initializer_list<QWidget *> { ui->accessCheckBox, ui->passwordLink, ui->resetLink })
        QVERIFY(widget->isHidden());
    QCOMPARE(ui->title->text(), QStringLiteral("Orvix CloudDisk - Folder Sharing"));
    QCOMPARE(shown->windowTitle(), ui->title->text());
    QVERIFY(!ui->closeBtn->isEnabled());

    shown->show();
    QTRY_COMPARE(held.size(), 1);
    QCOMPARE(methods(*peer), QStringList { "getGroupInviteLink" });
    QCOMPARE(ui->fileName->text(), QStringLiteral("Plans"));
    QVERIFY(ui->fileModify->text().isEmpty());
    QVERIFY(!ui->closeBtn->isEnabled());

    GetGroupInviteLinkResult refused;
    refused.code = 4;
    refused.msg = "forbidden";
    // The call itself succeeds, with true, while the result carries a refusal code. The dialog
    // then shows the server's word followed by a space.
    peer->reply(held.first(), true, refused);
    QTRY_VERIFY(ui->closeBtn->isEnabled());
    QCOMPARE(shown->shownDescription(), QStringLiteral("forbidden "));
    QCOMPARE(shown->shownDescriptionHref(), QStringLiteral("retry"));
    QVERIFY(ui->maskWidget->isHidden());
}

void TestFolderSharingDlg::membersPageAndBackToTheLink()
{
    // Answers each link request the same way, so the second fetch after the return from the
    // members page succeeds as well.
    peer->onMethod("getGroupInviteLink", [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        GetGroupInviteLinkResult result;
        result.url = qPrintable(inviteUrl);
        result.inviteCode = "inv-88";
        result.groupName = "Plans team";
        p.reply(r, true, result);
    });
    KFolderSharingDlg *shown = openDialog(QStringLiteral("0"));
    KFileSharingDlgUi *ui = shown->form();
    shown->show();
    // A long address is elided on the form; the tooltip holds it whole.
    QTRY_COMPARE(
        ui->fileUrl->toolTip().isEmpty() ? ui->fileUrl->text() : ui->fileUrl->toolTip(), inviteUrl);
    QVERIFY(ui->moreLink->isEnabled());
    // The members page is made on demand: there is no bridge until the link is clicked.
    QVERIFY(!shown->membersPageBridge());

    ui->moreLink->click();
    KxWebViewContainer *container = shown->membersPageContainer();
    QVERIFY(container);
    QVERIFY(shown->membersPageBridge());
    QVERIFY(!shown->settingPageBridge());
    KxFakeWebPage *page = container->fakePage();
    QVERIFY(page->currentUrl().toString().endsWith(
        QLatin1String("/mui/default/res/foldersharingweb/folder-share.html?groupId=9001")));
    page->finishLoad(true);

    // The page switches the dialog through its script calls: onDataReady brings the setting page
    // to the front, and backToLink returns to the index page.
    page->call(QStringLiteral("sharingFolderQuery"), QStringLiteral("onDataReady"));
    QTRY_COMPARE(ui->stackedWidget->currentWidget(), ui->settingPage);
    page->call(QStringLiteral("sharingFolderQuery"), QStringLiteral("backToLink"));
    QTRY_COMPARE(ui->stackedWidget->currentWidget(), ui->indexPage);
    // The invite link is fetched again after the members changed.
    QTRY_COMPARE(methods(*peer), QStringList({ "getGroupInviteLink", "getGroupInviteLink" }));

    ui->moreLink->click();
    // A second click reuses the same container but loads the address again, which makes two loads
    // in all.
    QCOMPARE(shown->membersPageContainer(), container);
    QCOMPARE(page->loadedUrls().size(), 2);
}

void TestFolderSharingDlg::roadWithoutReplyShowsItsFailure_data()
{
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<CloudWaits::Lost>("lost");
    QTest::addColumn<QString>("description");

    // The "502" rows lose the reply to the check and the "0" rows the reply to the link request.
    // An unsent request gives a different text for each step, while the time-out text is the same
    // for both.
    QTest::newRow("check not sent") << "502" << CloudWaits::Lost::NotSent << "serverError";
    QTest::newRow("check timed out")
        << "502" << CloudWaits::Lost::TimedOut << "Get Cloud link timeout,";
    QTest::newRow("link not sent") << "0" << CloudWaits::Lost::NotSent << "Make link failed,";
    QTest::newRow("link timed out")
        << "0" << CloudWaits::Lost::TimedOut << "Get Cloud link timeout,";
    QTest::newRow("link: cloud gone") << "0" << CloudWaits::Lost::CloudGone << "network error,";
}

void TestFolderSharingDlg::roadWithoutReplyShowsItsFailure()
{
    QFETCH(QString, fileId);
    QFETCH(CloudWaits::Lost, lost);
    QFETCH(QString, description);

    KFolderSharingDlg *shown = openDialog(fileId);
    auto *logic = qobject_cast<KFolderSharingLogic *>(shown->sharingLogic());
    QVERIFY(logic);
    // Has to be set before show starts the road. It applies to each row, so in the CloudGone row
    // the connection must drop within these 300 ms, or the time-out would be reported first.
    logic->setLinkTimeout(shortTimeoutMs);
    if (lost == CloudWaits::Lost::NotSent)
        qputenv("MARLO_NUBOIPC_ABSENT", "1");
    shown->show();
    if (lost == CloudWaits::Lost::CloudGone) {
        // Waits until the request has reached the peer, so that the connection drops while a reply
        // is still due.
        QTRY_COMPARE(methods(*peer).size(), 1);
        QVERIFY(CloudWaits::gone());
    }
    // The user sees the failure with its retry, and may close the dialog.
    KFileSharingDlgUi *ui = shown->form();
    QTRY_VERIFY(ui->closeBtn->isEnabled());
    qunsetenv("MARLO_NUBOIPC_ABSENT");
    QCOMPARE(shown->shownDescription(), description);
    QCOMPARE(shown->shownDescriptionHref(), QStringLiteral("retry"));
    QVERIFY(ui->maskWidget->isHidden());
    // An unsent request never reaches the peer. In the other rows there is exactly one, which
    // shows that the dialog does not retry by itself.
    QCOMPARE(methods(*peer).size(), lost == CloudWaits::Lost::NotSent ? 0 : 1);
}

QTEST_MAIN(TestFolderSharingDlg)
#include "tst_foldersharingdlg.moc"
