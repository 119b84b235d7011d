/*
 * Opens the invite-member and has-been-sent dialogs with their real pages in the web engine. Each
 * data row names the dialog, the folder or file name to pass in, the texts the page must show and
 * the button that ends it. The test waits for the load, reads the texts by script, clicks the
 * button and then checks the dialog's result and the request that reached the fake peer.
 */
#include "support/boundedwait.h"
#include "support/fakenubopeer.h"
#include "support/nuborequesttext.h"
#include "support/pagefixtures.h"
#include "webshare/kinvitememberdlg.h"
#include "webshare/ksenttosharefolderdlg.h"

#include "zeqlite/kxwebviewcontainer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

namespace {

// Upper limit for the page load and for each retried comparison; a passing check goes on as soon
// as its condition holds.
const int pageWaitMs = 20000;

struct PageRow
{
    bool invite = false;
    QString name;
    // Element id on the page and the text it shows.
    QList<QPair<QString, QString>> shown;
    // The button the user presses to end the dialog.
    QString closeButton;
};

// Gives a text the form in which evaluate returns a string, quotes and escapes included. The text
// is wrapped in an array, as a JSON document needs an array or object at the top: Sent becomes
// ["Sent"], and cutting one character from each end leaves "Sent" in its quotes.
QString jsonText(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

} // namespace

// Needed for PageRow to serve as a test data column; it stands outside the unnamed namespace
// because the macro specializes a Qt template.
Q_DECLARE_METATYPE(PageRow)

// The invite-member and has-been-sent pages on Chromium: each shows what its dialog put in its
// address, names included, and the user's button ends the dialog with the member-panel refresh.
class TestShareFolderPagesEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageShowsItsFolderAndCloses_data();
    void pageShowsItsFolderAndCloses();

private:
    std::unique_ptr<FakeNuboPeer> peer;
    QPointer<KShareCommonDlg> dialog;
};

void TestShareFolderPagesEngine::init()
{
    QVERIFY(PageFixtures::freshPeer(peer));
}

void TestShareFolderPagesEngine::cleanup()
{
    PageFixtures::endCase(dialog.data(), peer);
}

void TestShareFolderPagesEngine::pageShowsItsFolderAndCloses_data()
{
    QTest::addColumn<PageRow>("row");
    const QString reserved = QStringLiteral("R&D #1 a=b?");
    const QString foreign = QStringLiteral("Équipe 共有");
    // The count 3 passed to setParams is shown as "3 files".
    QTest::newRow("invite, reserved characters") << PageRow { true, reserved,
        { { "inviteFolder", reserved }, { "inviteCount", "3 files" },
            { "inviteIdentity", "not verified" } },
        "done" };
    QTest::newRow("invite, non-ASCII")
        << PageRow { true, foreign, { { "inviteFolder", foreign } }, "done" };
    QTest::newRow("sent, reserved characters") << PageRow { false, reserved,
        { { "fileName", reserved }, { "linkGroupId", "7001" }, { "title", "Sent" } }, "close" };
    QTest::newRow("sent, non-ASCII")
        << PageRow { false, foreign, { { "fileName", foreign } }, "close" };
}

void TestShareFolderPagesEngine::pageShowsItsFolderAndCloses()
{
    QFETCH(PageRow, row);
    if (row.invite) {
        auto *invite = new KInviteMemberDlg(nullptr);
        invite->setParams(
            QStringLiteral("f-1"), QStringLiteral("7001"), row.name, QStringLiteral("d-2"), 3);
        dialog = invite;
    } else {
        auto *sent = new KSentToShareFolderDlg(nullptr);
        sent->setParams(
            QStringLiteral("f-1"), QStringLiteral("7001"), row.name, QStringLiteral("Sent"));
        dialog = sent;
    }
    // Both spies are connected before the dialog is shown, so that no early signal is missed.
    QSignalSpy loaded(dialog->webViewContainer(), &KxWebViewContainer::loadFinished);
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    dialog->showDlg();
    QVERIFY(loaded.wait(pageWaitMs));
    // loadFinished is also emitted for a failed load, so its flag is checked apart from its
    // arrival.
    QVERIFY(loaded.last().at(0).toBool());
    QWebEnginePage *page = PageFixtures::enginePage(dialog->webViewContainer());
    QVERIFY(page);

    for (const auto &[id, text] : row.shown) {
        // Retried because the page's script may fill in the elements after the load has finished.
        MARLO_TRY_COMPARE(PageFixtures::evaluate(page,
                              QStringLiteral("document.getElementById('%1').textContent").arg(id)),
            jsonText(text), pageWaitMs);
    }

    // Forgets the requests made while the page was loading, so that exactly one refresh must
    // remain after the click.
    peer->clear();
    PageFixtures::evaluate(
        page, QStringLiteral("document.getElementById('%1').click()").arg(row.closeButton));
    MARLO_TRY_COMPARE(finished.size(), 1, pageWaitMs);
    // The page's button ends the dialog with 1, QDialog::Accepted, whichever of the two dialogs it
    // is.
    QCOMPARE(finished.first().first().toInt(), 1);
    QVERIFY(peer->waitForRequests(1));
    QCOMPARE(NuboRequestText::all(*peer),
        QStringList {
            QStringLiteral("refreshAttributePanel actType=manageMember;groupid=7001;userId=u-7") });
}

QTEST_MAIN(TestShareFolderPagesEngine)
#include "tst_sharefolderpagesengine.moc"
