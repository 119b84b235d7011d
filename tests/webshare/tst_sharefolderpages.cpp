/*
 * Runs the invite-member and has-been-sent dialogs against a fake web page and a fake peer that
 * records requests. Each case starts from a reset home and a new peer; except in the count case,
 * makeDialog then builds one dialog, shows it and reports its page as loaded. The cases check the
 * address built from the parameters, the request sent on closing and whether the dialog comes back
 * after verification. The dialog pointer is shared by the helper, the cases and the cleanup, and
 * turns null once the dialog is deleted.
 */
#include "ui/kit/kitfigures.h"
#include "webshare/kinvitememberdlg.h"
#include "webshare/ksenttosharefolderdlg.h"
#include "support/fakenubopeer.h"
#include "support/nuborequesttext.h"
#include "support/signedinhome.h"

#include "core/pageurls.h"
#include "ipc/kusersecureidentityservice.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// The query of a page address; the invite page's query follows its route in the fragment.
QUrlQuery queryOf(const QString &address)
{
    const QUrl url(address);
    if (url.hasQuery())
        return QUrlQuery(url);
    // The fragment is taken still encoded: decoded here, the %26 in "R%26D" would become a plain &
    // and split the name into two parameters.
    const QString fragment = url.fragment(QUrl::FullyEncoded);
    // From "/invite_byfile?count=3" this keeps "count=3". Without a question mark indexOf gives
    // -1, so the whole fragment is parsed.
    return QUrlQuery(fragment.mid(fragment.indexOf(QLatin1Char('?')) + 1));
}

} // namespace

class TestShareFolderPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageAddresses_data();
    void pageAddresses();
    void inviteCountStaysOnceZero();
    void closingRefreshesTheMemberPanel_data();
    void closingRefreshesTheMemberPanel();
    void onlyTheInviteDialogReturnsAfterVerification();

private:
    KShareCommonDlg *makeDialog(bool invite, const QString &name, const QString &linkGroupId);

    std::unique_ptr<FakeNuboPeer> peer;
    QPointer<KShareCommonDlg> dialog;
};

void TestShareFolderPages::init()
{
    // A failed check in init keeps the test function from running, so no case starts on a home
    // that was not reset.
    QVERIFY(SignedInHome::reset());
    peer = std::make_unique<FakeNuboPeer>();
}

void TestShareFolderPages::cleanup()
{
    // The dialog may already have deleted itself, in which case the pointer is null and the delete
    // does nothing.
    delete dialog.data();
    // Deferred deletions are carried out now, while the peer still exists, rather than during the
    // next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    peer.reset();
}

// Leaves the dialog in the member pointer as well as returning it. The file id "f-1", folder id
// "d-2", count 3 and title "Sent" are fixed here, and pageAddresses expects exactly these values.
KShareCommonDlg *TestShareFolderPages::makeDialog(
    bool invite, const QString &name, const QString &linkGroupId)
{
    if (invite) {
        auto *inviteDlg = new KInviteMemberDlg(nullptr);
        inviteDlg->setParams(QStringLiteral("f-1"), linkGroupId, name, QStringLiteral("d-2"), 3);
        dialog = inviteDlg;
    } else {
        auto *sent = new KSentToShareFolderDlg(nullptr);
        sent->setParams(QStringLiteral("f-1"), linkGroupId, name, QStringLiteral("Sent"));
        dialog = sent;
    }
    dialog->showDlg();
    // The load is reported by hand, and the event loop then runs once so that work queued by it is
    // done before the caller looks at the dialog.
    dialog->webViewContainer()->fakePage()->finishLoad(true);
    QCoreApplication::processEvents();
    return dialog;
}

void TestShareFolderPages::pageAddresses_data()
{
    QTest::addColumn<bool>("invite");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("linkGroupId");
    QTest::newRow("invite, plain") << true << "Team"
                                   << "7001";
    // An unescaped & would end the folder name at "R" and the link group id at "70".
    QTest::newRow("invite, reserved characters") << true << "R&D #1 a=b?"
                                                 << "70&01";
    QTest::newRow("invite, non-ASCII") << true << "Équipe 共有"
                                       << "7001";
    QTest::newRow("sent, plain") << false << "plan.docx"
                                 << "7001";
    // Unescaped, the & would end the name at "a" and turn "b=c" into a parameter of its own, while
    // the # would begin the fragment.
    QTest::newRow("sent, reserved characters") << false << "a&b=c#d.docx"
                                               << "7001";
    QTest::newRow("sent, non-ASCII") << false << "計画 ü.docx"
                                     << "7001";
}

void TestShareFolderPages::pageAddresses()
{
    QFETCH(bool, invite);
    QFETCH(QString, name);
    QFETCH(QString, linkGroupId);
    makeDialog(invite, name, linkGroupId);
    const QString address = dialog->pageUrl();
    const QUrlQuery query = queryOf(address);
    if (invite) {
        QVERIFY(address.startsWith(shareFolderPageUrl(4) + QStringLiteral("/invite_byfile?")));
        QCOMPARE(query.queryItemValue("folder_name", QUrl::FullyDecoded), name);
        QCOMPARE(query.queryItemValue("link_group_id", QUrl::FullyDecoded), linkGroupId);
        QCOMPARE(query.queryItemValue("file_id"), QStringLiteral("f-1"));
        QCOMPARE(query.queryItemValue("folder_id"), QStringLiteral("d-2"));
        QCOMPARE(query.queryItemValue("count"), QStringLiteral("3"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add ShareFolder Member"));
        QCOMPARE(dialog->objectName(), QStringLiteral("KInviteMemberDlg"));
    } else {
        QVERIFY(address.startsWith(shareFolderPageUrl(12) + QStringLiteral("?")));
        QCOMPARE(query.queryItemValue("filename", QUrl::FullyDecoded), name);
        QCOMPARE(query.queryItemValue("linkgroupid", QUrl::FullyDecoded), linkGroupId);
        QCOMPARE(query.queryItemValue("fileid"), QStringLiteral("f-1"));
        QCOMPARE(query.queryItemValue("title"), QStringLiteral("Sent"));
    }
    // The total catches a name that leaked into extra parameters even when the named ones still
    // compare equal.
    QCOMPARE(query.queryItems().size(), invite ? 5 : 4);
}

// A count of 3 is taken over, then 0, and the later 5 is ignored: zero is final for the dialog
// object.
void TestShareFolderPages::inviteCountStaysOnceZero()
{
    KInviteMemberDlg invite(nullptr);
    invite.setParams(
        QStringLiteral("f"), QStringLiteral("l"), QStringLiteral("n"), QStringLiteral("d"), 3);
    QCOMPARE(invite.count(), 3);
    invite.setParams(
        QStringLiteral("f"), QStringLiteral("l"), QStringLiteral("n"), QStringLiteral("d"), 0);
    invite.setParams(
        QStringLiteral("f"), QStringLiteral("l"), QStringLiteral("n"), QStringLiteral("d"), 5);
    QCOMPARE(invite.count(), 0);
}

void TestShareFolderPages::closingRefreshesTheMemberPanel_data()
{
    QTest::addColumn<bool>("invite");
    QTest::addColumn<bool>("escape");
    QTest::newRow("invite, page closes") << true << false;
    QTest::newRow("invite, Escape") << true << true;
    QTest::newRow("sent, page closes") << false << false;
    QTest::newRow("sent, Escape") << false << true;
}

void TestShareFolderPages::closingRefreshesTheMemberPanel()
{
    QFETCH(bool, invite);
    QFETCH(bool, escape);
    makeDialog(invite, QStringLiteral("Team"), QStringLiteral("7001"));
    // Drops whatever was requested while the dialog opened, so that the comparison below sees only
    // what closing sends.
    peer->clear();
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    if (escape)
        dialog->onChromeWidgetWinMessage(0, KitFigures::keyUpMessage, KitFigures::escapeKey, 0);
    else
        dialog->webViewContainer()->fakePage()->call(
            QStringLiteral("clientAPI"), QStringLiteral("closeDlg"));
    QTRY_COMPARE(finished.size(), 1);
    // Escape finishes with 0, which is QDialog::Rejected; closing from the page finishes with 1,
    // QDialog::Accepted.
    QCOMPARE(finished.first().first().toInt(), escape ? 0 : 1);
    // A closed dialog deletes itself, possibly only after finished was emitted, hence the retry.
    QTRY_VERIFY(dialog.isNull());
    const QStringList expected = escape
        ? QStringList()
        : QStringList { QStringLiteral("refreshAttributePanel actType=manageMember;"
                                       "groupid=7001;userId=u-7") };
    // Only the page's close has a request to wait for. After Escape the list is compared at once
    // and must be empty.
    if (!escape)
        QVERIFY(peer->waitForRequests(1));
    QCOMPARE(NuboRequestText::all(*peer), expected);
}

void TestShareFolderPages::onlyTheInviteDialogReturnsAfterVerification()
{
    for (const bool invite : { true, false }) {
        makeDialog(invite, QStringLiteral("Team"), QStringLiteral("7001"));
        dialog->onHideDlg();
        QVERIFY(!dialog->isVisible());
        emit KUserSecureIdentityService::instance()->sigVerificationFinish();
        // The verification signal brings back the hidden invite dialog, while the has-been-sent
        // dialog stays hidden.
        QCOMPARE(dialog->isVisible(), invite);
        // makeDialog overwrites the pointer in the next round, so the cleanup would reach only the
        // second dialog.
        delete dialog.data();
    }
}

QTEST_MAIN(TestShareFolderPages)
#include "tst_sharefolderpages.moc"
