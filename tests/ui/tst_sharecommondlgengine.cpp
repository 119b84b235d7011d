/*
 * Runs the share dialog base on a real web engine with local HTML pages and checks what it shows
 * after a good load, a failed load and a killed renderer. Each case builds its own EngineDlg,
 * whose page and errorPage fields feed the pageUrl() and errorPagePath() hooks, and attaches a spy
 * to loadFinished before showDlg(), since a spy records just what is emitted after it exists. The
 * outcome is then read from three places: the recorded load flags, the container's main frame
 * address and the widget on top of the stacked layout.
 */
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

// Plain deadlines: a failing QTRY_* waits three times its time-out, past this test's limit.
const int pageLoadTimeoutMs = 15000;
const int crashRecoveryTimeoutMs = 20000;
const int retryLoadTimeoutMs = 10000;
// Long enough for a further load to show if the error page looped.
const int quietAfterErrorPageMs = 300;

QString testPage(const QString &name)
{
    return QDir(QStringLiteral(TEST_PAGES_DIR)).filePath(name);
}

// Supplies the hooks that the base dialog asks for and opens up, for reading, the loading widget
// and layout state that a test outside the class could not reach.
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
    // Compares with the container's wrapper widget; the QWebEngineView itself sits one level
    // deeper, in that wrapper's contentWidget().
    bool showsWebView() const { return stackedLayout->currentWidget() == container->getWebView(); }

    QString page;
    // Public so that a case can change it before showDlg(): the crash case clears it and then
    // expects networkError.html in place of this page.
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
    // The route is simply appended to the file path, so the dialog must split it off again; the
    // last check finds "/member", without the "#".
    EngineDlg dlg(testPage(QStringLiteral("main.html")) + QStringLiteral("#/member"));
    QSignalSpy loads(dlg.webViewContainer(), &KxWebViewContainer::loadFinished);
    QCOMPARE(dlg.showDlg(), 0);
    QVERIFY(loads.wait(pageLoadTimeoutMs));
    QCOMPARE(loads.first().first().toBool(), true);
    QVERIFY(dlg.showsWebView());
    // A time-out still running here could later report an error over a page that has loaded.
    QVERIFY(!dlg.loading()->isTimeoutActive());
    QVERIFY(dlg.errorMsg().isEmpty());
    QCOMPARE(dlg.webViewContainer()->getMainFrameLoadedUrl().fragment(), QStringLiteral("/member"));
}

void TestShareCommonDlgEngine::missingPageShowsErrorPage()
{
    EngineDlg dlg(testPage(QStringLiteral("no-such-page.html")));
    QSignalSpy loads(dlg.webViewContainer(), &KxWebViewContainer::loadFinished);
    dlg.showDlg();
    // The first report is the failed page, the second the error page loaded in its place. Waiting
    // for at least two, not exactly two, leaves a surplus load to the count at the end.
    QVERIFY(QTest::qWaitFor([&loads] { return loads.count() >= 2; }, pageLoadTimeoutMs));
    QCOMPARE(loads.at(0).first().toBool(), false);
    QCOMPARE(loads.at(1).first().toBool(), true);
    QCOMPARE(dlg.errorMsg(), QStringLiteral("service error"));
    QCOMPARE(dlg.webViewContainer()->getMainFrameLoadedUrl(),
        QUrl::fromLocalFile(testPage(QStringLiteral("error.html"))));
    QVERIFY(dlg.showsWebView());
    QTest::qWait(quietAfterErrorPageMs); // Proves that no further load follows.
    QCOMPARE(loads.count(), 2);
}

void TestShareCommonDlgEngine::pageLostInACrashOffersRetry()
{
    // This case deletes its page and puts it back, so it works on a copy and leaves the shared
    // test page alone. Declared before the dialog, the folder also outlives it.
    QTemporaryDir dir;
    const QString pagePath = dir.filePath(QStringLiteral("page.html"));
    QVERIFY(QFile::copy(testPage(QStringLiteral("main.html")), pagePath));
    EngineDlg dlg(pagePath);
    dlg.errorPage.clear();
    KxWebViewContainer *container = dlg.webViewContainer();
    QSignalSpy loads(container, &KxWebViewContainer::loadFinished);
    dlg.showDlg();
    QVERIFY(loads.wait(pageLoadTimeoutMs));
    QVERIFY(loads.last().first().toBool());

    // The page is gone when the renderer dies, so that the reload fails too.
    QVERIFY(QFile::remove(pagePath));
    // Zero or a negative id would signal this process's group or every process.
    const pid_t renderer = pid_t(container->renderProcessPid());
    QVERIFY(renderer > 0);
    QCOMPARE(::kill(renderer, SIGKILL), 0);
    // Polls the address, not the spy, so the number of load reports between the crash and the
    // error page does not matter.
    const bool errorPageShown = QTest::qWaitFor(
        [container] {
            return container->getMainFrameLoadedUrl().fileName()
                == QLatin1String("networkError.html");
        },
        crashRecoveryTimeoutMs);
    QVERIFY2(errorPageShown, qPrintable(container->getMainFrameLoadedUrl().toString()));
    QVERIFY(dlg.showsWebView());

    // Back in place, the page returns through the error page's retry.
    QVERIFY(QFile::copy(testPage(QStringLiteral("main.html")), pagePath));
    auto *view = qobject_cast<QWebEngineView *>(container->getWebView()->contentWidget());
    PageFixtures::evaluate(
        view->page(), QStringLiteral("document.getElementById('retry').click()"));
    const bool pageBack = QTest::qWaitFor(
        [container, &pagePath] {
            return container->getMainFrameLoadedUrl() == QUrl::fromLocalFile(pagePath);
        },
        crashRecoveryTimeoutMs);
    QVERIFY2(pageBack, qPrintable(container->getMainFrameLoadedUrl().toString()));
    // The spy has kept the flags since the first load, so the newest one is polled.
    QVERIFY(
        QTest::qWaitFor([&loads] { return loads.last().first().toBool(); }, retryLoadTimeoutMs));
    QVERIFY(dlg.showsWebView());
    QVERIFY(dlg.isVisible());
}

// Written out because QTEST_MAIN would create a plain application object, while the dialogs here
// run under KCoreApplication, which has to exist before a widget is made.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestShareCommonDlgEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharecommondlgengine.moc"
