#include "foldershare/ksharefoldercreateandinvitedlg.h"
#include "foldershare/ksharefoldertemplatesubtypedlg.h"
#include "support/boundedwait.h"
#include "support/fakenubopeer.h"
#include "support/pagefixtures.h"
#include "support/sharefolderpageshome.h"

#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

namespace {

// Generous because the engine has to start up and load a page within it.
const int pageWaitMs = 20000;

} // namespace

// The cloud's share-folder creation pages on Chromium, as the stand-in plays them: the user
// reads where the folder goes and the template's name, not the parent folder's id, and a user
// the native side reports verified is not offered the verification.
class TestShareFolderCloudPagesEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageShowsNamesAndNoVerificationToAVerifiedUser_data();
    void pageShowsNamesAndNoVerificationToAVerifiedUser();

private:
    std::unique_ptr<FakeNuboPeer> peer;
    QPointer<KShareFolderCreateBaseDlg> dialog;
};

void TestShareFolderCloudPagesEngine::init()
{
    QVERIFY(PageFixtures::freshPeer(peer));
}

void TestShareFolderCloudPagesEngine::cleanup()
{
    // Takes the dialog and the peer together, also after a check has failed halfway.
    PageFixtures::endCase(dialog.data(), peer);
}

void TestShareFolderCloudPagesEngine::pageShowsNamesAndNoVerificationToAVerifiedUser_data()
{
    QTest::addColumn<bool>("subtype");
    // Element id on the page and the text it shows.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("create and invite") << false << "where"
                                       << "It goes into the cloud folder you had open.";
    QTest::newRow("template subtype") << true << "templateName"
                                      << "Class materials";
}

void TestShareFolderCloudPagesEngine::pageShowsNamesAndNoVerificationToAVerifiedUser()
{
    QFETCH(bool, subtype);
    QFETCH(QString, id);
    QFETCH(QString, text);
    // Both classes share the base that the member points to, so the steps below are the same for
    // either.
    if (subtype)
        dialog = new KShareFolderTemplateSubTypeDlg(nullptr);
    else
        dialog = new KShareFolderCreateAndInviteDlg(nullptr);
    dialog->setPageParams(
        QStringLiteral("300"), QStringLiteral("Cloud\\Work"), QStringLiteral("0\\300"), QString());
    // The subtype address already has a query, so the parent id joins it with "&"; the invite
    // address begins its query with "?".
    const QString address = subtype ? ShareFolderPagesHome::subtypeUrl() + QStringLiteral("1")
                                    : ShareFolderPagesHome::inviteUrl();
    dialog->init(
        address + (subtype ? QStringLiteral("&parentid=300") : QStringLiteral("?parentid=300")),
        QStringLiteral("marlo_share_folder_invite_dlg"), true);
    // The dialog makes its container when it starts loading.
    QSignalSpy loaded(dialog->webViewContainer(), &KxWebViewContainer::loadFinished);
    // Shown only after the spy is connected, so the end of the load can't be missed.
    dialog->show();
    QVERIFY(loaded.wait(pageWaitMs));
    QVERIFY(loaded.last().at(0).toBool());
    QWebEnginePage *page = PageFixtures::enginePage(dialog->webViewContainer());
    QVERIFY(page);

    // The state arrives by a separate call, so it's polled; checking the buttons earlier could see
    // the page before it has reacted.
    MARLO_TRY_COMPARE(PageFixtures::evaluate(page, "window.cloudFolderPageState.identityState"),
        QStringLiteral("true"), pageWaitMs);
    // evaluate() gives the value as JSON text, so a string comes back within quotes.
    QCOMPARE(PageFixtures::evaluate(
                 page, QStringLiteral("document.getElementById('%1').textContent").arg(id)),
        QStringLiteral("\"%1\"").arg(text));
    // offsetParent is null for an element that isn't displayed. The check on "create" below shows
    // that the page is laid out at all, so null here really means hidden.
    QCOMPARE(PageFixtures::evaluate(page, "document.getElementById('verify').offsetParent"),
        QStringLiteral("null"));
    QVERIFY(PageFixtures::evaluate(page, "document.getElementById('create').offsetParent")
        != QLatin1String("null"));
    // The id 300 is in the address and in the page parameters, so it could easily slip into the
    // visible text.
    const QString shown = PageFixtures::evaluate(page, "document.body.innerText");
    QVERIFY2(!shown.contains(QLatin1String("300")), qPrintable(shown));
}

int main(int argc, char **argv)
{
    // The program needs its own application class, which QTEST_MAIN wouldn't create, and it has to
    // exist before any widget.
    KCoreApplication application(argc, argv);
    TestShareFolderCloudPagesEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharefoldercloudpagesengine.moc"
