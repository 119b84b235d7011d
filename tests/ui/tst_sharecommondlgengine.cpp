#include "ui/kcommonloadingwidget.h"
#include "ui/ksharecommondlg.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include "support/pagefixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QStackedLayout>
#include <QtTest>

#include <csignal>

namespace {

QString testPage(const QString &name)
{
    return QDir(QStringLiteral(TEST_PAGES_DIR)).filePath(name);
}

class EngineDlg : public KShareCommonDlg
{
public:
    explicit EngineDlg(const QString &page)
        : KShareCommonDlg(nullptr, KShareFileInfo(), false)
        , page(page)
    { }

    void init() override { }
    QString pageUrl() override { return page; }
    QString errorPagePath() override { return errorPage; }

    KCommonLoadingWidget *loading() const { return loadingWidget; }
    bool showsWebView() const { return stackedLayout->currentWidget() == container->getWebView(); }

    QString page;
    QString errorPage = testPage(QStringLiteral("error.html"));
};

} // namespace

// The dialog base with the real engine: loads and load errors as Chromium reports them.
class TestShareCommonDlgEngine : public QObject
{
    Q_OBJECT

private slots:
    void pageLoadsIntoDialog();
    void missingPageShowsErrorPage();
    void pageLostInACrashOffersRetry();
};

void TestShareCommonDlgEngine::pageLoadsIntoDialog()
{
    EngineDlg dlg(testPage(QStringLiteral("main.html")) + QStringLiteral("#/member"));
    QSignalSpy loads(dlg.webViewContainer(), &KxWebViewContainer::loadFinished);
    QCOMPARE(dlg.showDlg(), 0);
    QVERIFY(loads.wait(15000));
    QCOMPARE(loads.first().first().toBool(), true);
    QVERIFY(dlg.showsWebView());
    QVERIFY(!dlg.loading()->isTimeoutActive());
    QVERIFY(dlg.errorMsg().isEmpty());
    QCOMPARE(dlg.webViewContainer()->getMainFrameLoadedUrl().fragment(), QStringLiteral("/member"));
}

void TestShareCommonDlgEngine::missingPageShowsErrorPage()
{
    EngineDlg dlg(testPage(QStringLiteral("no-such-page.html")));
    QSignalSpy loads(dlg.webViewContainer(), &KxWebViewContainer::loadFinished);
    dlg.showDlg();
    QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 2, 15000);
    QCOMPARE(loads.at(0).first().toBool(), false);
    QCOMPARE(loads.at(1).first().toBool(), true);
    QCOMPARE(dlg.errorMsg(), QStringLiteral("service error"));
    QCOMPARE(dlg.webViewContainer()->getMainFrameLoadedUrl(),
        QUrl::fromLocalFile(testPage(QStringLiteral("error.html"))));
    QVERIFY(dlg.showsWebView());
    QTest::qWait(300);
    QCOMPARE(loads.count(), 2);
}

void TestShareCommonDlgEngine::pageLostInACrashOffersRetry()
{
    QTemporaryDir dir;
    const QString pagePath = dir.filePath(QStringLiteral("page.html"));
    QVERIFY(QFile::copy(testPage(QStringLiteral("main.html")), pagePath));
    EngineDlg dlg(pagePath);
    dlg.errorPage.clear();
    KxWebViewContainer *container = dlg.webViewContainer();
    QSignalSpy loads(container, &KxWebViewContainer::loadFinished);
    dlg.showDlg();
    QVERIFY(loads.wait(15000));
    QVERIFY(loads.last().first().toBool());

    // The page is gone when the renderer dies, so that the reload fails too.
    QVERIFY(QFile::remove(pagePath));
    // Zero or a negative id would signal this process's group or every process.
    const pid_t renderer = pid_t(container->renderProcessPid());
    QVERIFY(renderer > 0);
    QCOMPARE(::kill(renderer, SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        container->getMainFrameLoadedUrl().fileName(), QStringLiteral("networkError.html"), 20000);
    QVERIFY(dlg.showsWebView());

    // Back in place, the page returns through the error page's retry.
    QVERIFY(QFile::copy(testPage(QStringLiteral("main.html")), pagePath));
    auto *view = qobject_cast<QWebEngineView *>(container->getWebView()->contentWidget());
    PageFixtures::evaluate(
        view->page(), QStringLiteral("document.getElementById('retry').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(
        container->getMainFrameLoadedUrl(), QUrl::fromLocalFile(pagePath), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(loads.last().first().toBool(), 10000);
    QVERIFY(dlg.showsWebView());
    QVERIFY(dlg.isVisible());
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestShareCommonDlgEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharecommondlgengine.moc"
