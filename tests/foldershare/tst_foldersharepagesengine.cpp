#include "foldershare/kfoldersharedlg20.h"
#include "support/boundedwait.h"
#include "support/fakenubopeer.h"
#include "support/nuborequesttext.h"
#include "support/pagefixtures.h"

#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

namespace {

const int pageWaitMs = 20000;

QString shown(QWebEnginePage *page, const QString &field)
{
    return PageFixtures::evaluate(page,
        QStringLiteral("(function () { var node = document.querySelector('[data-field=\"%1\"]');"
                       " return node && node.offsetParent ? node.textContent : '(not shown)'; })()")
            .arg(field));
}

struct RouteRow
{
    int pageType;
    // The page's route and folder id, and the title the user reads.
    QString route;
    QString folderId;
    QString title;
    // The id of the button the user clicks.
    QString action;
    // The first request the action sends; empty where it sends none to the cloud process.
    QString request;
};

} // namespace

Q_DECLARE_METATYPE(RouteRow)

// The folder-share dialog's pages on Chromium: each page type shows the folder-share view of its
// route, also where the address is the creation page's, and its action reaches the dialog.
class TestFolderSharePagesEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pageShowsItsRouteAndAction_data();
    void pageShowsItsRouteAndAction();

private:
    KDomainMgr domains;
    std::unique_ptr<FakeNuboPeer> peer;
    QPointer<KFolderShareDlg20> dialog;
};

void TestFolderSharePagesEngine::initTestCase()
{
    KCoreApplication::instance()->setDomainMgr(&domains);
}

void TestFolderSharePagesEngine::init()
{
    QVERIFY(PageFixtures::freshPeer(peer));
}

void TestFolderSharePagesEngine::cleanup()
{
    PageFixtures::endCase(dialog.data(), peer);
}

void TestFolderSharePagesEngine::pageShowsItsRouteAndAction_data()
{
    QTest::addColumn<RouteRow>("row");

    // Share and stop sharing are routes of the creation page's address.
    QTest::newRow("share") << RouteRow { 0, "share", "7001", "Share “Plans”", "shareFolderUpload",
        "refreshFolderItem fileId=f1;linkGroupId=7001;type=share" };
    QTest::newRow("stop sharing") << RouteRow { 3, "stop_share", "g1", "Sharing stopped",
        "jumpToCloudFolder", QString() };
    QTest::newRow("invite") << RouteRow { 2, "invite", "7001", "Members of “Plans”",
        "notifyShareAction", QString() };
}

void TestFolderSharePagesEngine::pageShowsItsRouteAndAction()
{
    QFETCH(RouteRow, row);

    KShareFileInfo record;
    record.fileId = QStringLiteral("f1");
    record.groupId = QStringLiteral("g1");
    record.linkGroupId = QStringLiteral("7001");
    record.fileName = QStringLiteral("Plans");
    dialog = new KFolderShareDlg20(nullptr, record);
    dialog->name = QStringLiteral("Plans");
    dialog->setPageType(row.pageType);
    dialog->reload(dialog->buildPageUrl(), QStringLiteral("KFolderShareDlg20"));
    QSignalSpy loaded(dialog->webViewContainer(), &KxWebViewContainer::loadFinished);
    dialog->show();
    QVERIFY(loaded.wait(pageWaitMs));
    QVERIFY(loaded.last().at(0).toBool());
    QWebEnginePage *page = PageFixtures::enginePage(dialog->webViewContainer());
    QVERIFY(page);

    MARLO_TRY_COMPARE(PageFixtures::evaluate(page, "window.folderPageState.ready"),
        QStringLiteral("true"), pageWaitMs);
    QCOMPARE(PageFixtures::evaluate(page, "window.folderPageState.route"),
        QStringLiteral("\"%1\"").arg(row.route));
    QCOMPARE(PageFixtures::evaluate(page, "window.folderPageState.params.id"),
        QStringLiteral("\"%1\"").arg(row.folderId));
    QCOMPARE(shown(page, QStringLiteral("title")), QStringLiteral("\"%1\"").arg(row.title));
    // The user reads the folder's name; its id and the page's route stay behind the details.
    QCOMPARE(shown(page, QStringLiteral("folderName")), QStringLiteral("\"Plans\""));
    QCOMPARE(shown(page, QStringLiteral("folderId")), QStringLiteral("\"(not shown)\""));
    QCOMPARE(shown(page, QStringLiteral("route")), QStringLiteral("\"(not shown)\""));
    QCOMPARE(shown(page, QStringLiteral("status")), QStringLiteral("\"(not shown)\""));
    // The creation form is not what the user sees on these routes.
    QCOMPARE(PageFixtures::evaluate(page,
                 QStringLiteral("!!document.getElementById('folderName') && "
                                "!!document.getElementById('folderName').offsetParent")),
        QStringLiteral("false"));

    peer->clear();
    QCOMPARE(PageFixtures::evaluate(page,
                 QStringLiteral("(function () { var b = document.getElementById('%1');"
                                " if (!b) return false; b.click(); return true; })()")
                     .arg(row.action)),
        QStringLiteral("true"));
    if (!row.request.isEmpty()) {
        QVERIFY(peer->waitForRequests(1));
        QCOMPARE(NuboRequestText::all(*peer).value(0), row.request);
    }
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestFolderSharePagesEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_foldersharepagesengine.moc"
