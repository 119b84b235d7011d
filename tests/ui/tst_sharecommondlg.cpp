/*
 * Drives the share dialog through a subclass that opens up its inner state, and through a fake web
 * page whose load results and crashes the tests report by hand. A typical test requests a load,
 * calls settle() so the queued start arrives, reports an outcome on the fake page, then compares
 * the page on view, the time-out, the error text and the recorded addresses. Login cache, domain
 * manager and DPI scale are shared by the whole process, so init() sets them afresh before each
 * test or data row.
 */
#include "core/pageurls.h"
#include "ipc/knuboipcclient.h"
#include "ui/kcommonloadingwidget.h"
#include "ui/kit/kitfigures.h"
#include "ui/ksharecommondlg.h"
#include "win/hosthome.h"
#include "win/namedmutex.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kmovielabel.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDir>
#include <QFile>
#include <QMovie>
#include <QResource>
#include <QScreen>
#include <QStackedLayout>
#include <QtTest>

namespace {

// The build has to define TEST_PAGES_DIR as a quoted string literal, because QStringLiteral
// accepts nothing else.
const QString pagesDir = QStringLiteral(TEST_PAGES_DIR);

// The file is not checked for existence; loadFailure_data() relies on that to name an error page
// that is missing.
QString testPage(const QString &name)
{
    return QDir(pagesDir).filePath(name);
}

// Gives the tests read access to the base class's state and fixed answers for its virtual calls.
// With defer set, container, loading page and layout stay null until one of the set-up calls runs,
// so loading() and stack() may return null.
class TestDlg : public KShareCommonDlg
{
public:
    TestDlg(const QString &appName = QStringLiteral("marlo-host"), bool defer = false)
        : KShareCommonDlg(nullptr, recordFor(appName), defer)
    { }

    // A call made from the base constructor would not reach this override, so the count covers
    // calls after construction only.
    void init() override { ++initCount; }
    // Both overrides read their field at call time, so a test can still set errorPage once the
    // dialog exists.
    QString pageUrl() override { return page; }
    QString errorPagePath() override { return errorPage; }

    using KShareCommonDlg::setUpWebViewContainer;
    KCommonLoadingWidget *loading() const { return loadingWidget; }
    QStackedLayout *stack() const { return stackedLayout; }
    bool crashed() const { return renderCrashed; }
    int crashes() const { return crashCount; }
    // Gives false rather than failing while a deferred dialog has no layout or container.
    bool showsWebView() const
    {
        return stackedLayout && container
            && stackedLayout->currentWidget() == container->getWebView();
    }
    bool showsLoadingPage() const
    {
        return stackedLayout && loadingWidget && stackedLayout->currentWidget() == loadingWidget;
    }
    // Needs a container: unlike the two checks above, it does not test the pointer.
    QList<QUrl> loads() const { return container->fakePage()->loadedUrls(); }

    // Static because the constructor calls it to build the base class's argument, before the
    // object's own members exist.
    static KShareFileInfo recordFor(const QString &appName)
    {
        KShareFileInfo record;
        record.fileName = QStringLiteral("report.docx");
        record.appName = appName;
        return record;
    }

    int initCount = 0;
    // The part from # on has to end up as the URL's fragment and not in the file name;
    // loadSequence() checks that it arrives as "/member".
    QString page = testPage(QStringLiteral("main.html")) + QStringLiteral("#/member");
    QString errorPage;
};

// A failing QVERIFY records the failure and returns from this helper only, so the caller's next
// statement still runs.
void writeLogin(bool loggedIn)
{
    KNuboIpcLoginCache login;
    login.userId = QStringLiteral("u-1");
    login.sessionId = QStringLiteral("secret-session-77");
    login.isLogined = loggedIn;
    QVERIFY(saveLoginCache(login));
}

// Lets the queued load start and browser-created reports of the fake engine arrive.
void settle()
{
    // The second pass gives work that was queued while the first one ran a chance to be delivered.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// QtTest finds the private slots through the meta-object, feeds each test from the slot with the
// same name plus _data, and runs init() and cleanup() around every row. A new test must therefore
// be declared as a private slot.
class TestShareCommonDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionShowsWebViewAndRunsTimeout();
    void loadSequence_data();
    void loadSequence();
    void cookiesOnBrowserAndLoad();
    void loadFailure_data();
    void loadFailure();
    void failingErrorPageIsNotReloaded();
    void crashRecovery();
    void changeDlgSize_data();
    void changeDlgSize();
    void sameSizeTwiceMovesOnce();
    void moveToScreenCenter();
    void escape_data();
    void escape();
    void initRunsOnceOnFirstShow();
    void showDlgExecForOfficeApp();
    void showDlgShowsForOtherCallers();
    void closeAndBackRequests();
    void logout_data();
    void logout();
    void deferredSetUpOnce();
    void deferredTakenContainer_data();
    void deferredTakenContainer();
    void hideDlgAndVisibility();
    void loadingPageShowsTheAnimation();

private:
    // Lent to the application by pointer for the length of one test; the application must not keep
    // it longer than this object lives.
    KDomainMgr domains;
};

void TestShareCommonDlg::init()
{
    // Deletes the whole directory that hostHomeDir() names, so a run must have it point to a place
    // that may be lost. Starting empty keeps an earlier test's log out of the session id check.
    QDir(win::hostHomeDir()).removeRecursively();
    KCoreApplication::instance()->setDomainMgr(&domains);
    // At scale 1.0 a requested size equals the size in pixels, which sameSizeTwiceMovesOnce()
    // counts on: 400 by 300 stays 400 by 300.
    KLiteStyle::setDpiScaleForTest(1.0);
    writeLogin(true);
}

void TestShareCommonDlg::cleanup()
{
    // main() destroys the test object before the application, so the pointer is withdrawn here
    // while domains is still alive.
    KCoreApplication::instance()->setDomainMgr(nullptr);
    KLiteStyle::setDpiScaleForTest(0);
}

void TestShareCommonDlg::constructionShowsWebViewAndRunsTimeout()
{
    TestDlg dlg;
    QVERIFY(dlg.webViewContainer());
    QCOMPARE(dlg.webViewContainer()->name(), QStringLiteral("kshare_common_dialog"));
    QCOMPARE(dlg.webViewContainer()->appId(), QStringLiteral("velmarimg"));
    QVERIFY(dlg.webViewContainer()->isAccessControlAllowAllOrigin());
    QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dlg.showsWebView());
    QVERIFY(dlg.loading()->isTimeoutActive());
    // Construction builds the container and starts the time-out, but the browser waits for the
    // first loadUrl() and init() waits for the first show.
    QVERIFY(!dlg.webViewContainer()->isBrowserCreated());
    QCOMPARE(dlg.initCount, 0);
}

void TestShareCommonDlg::loadSequence_data()
{
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("loaded");
    // Rows are built without a dialog, so "main" stands for its page and loadSequence() replaces
    // it with dlg.page.
    const QString main = QStringLiteral("main");
    const QString other = testPage(QStringLiteral("other.html"));
    const QString web = QStringLiteral("https://docs.orvix.example/p");
    QTest::newRow("first empty creates with the page")
        << QStringList { QString() } << QStringList { main };
    // The first request only creates the browser, which starts with the dialog's page, and its
    // address is dropped: {other} loads {main}. Reaching another address takes a second request,
    // as in the next row.
    QTest::newRow("first with an address still creates with the page")
        << QStringList { other } << QStringList { main };
    QTest::newRow("later address is loaded")
        << QStringList { QString(), other } << QStringList { main, other };
    QTest::newRow("later empty reloads the page")
        << QStringList { other, QString() } << QStringList { main, main };
    QTest::newRow("web address after local")
        << QStringList { QString(), web, QString() } << QStringList { main, web, main };
}

void TestShareCommonDlg::loadSequence()
{
    QFETCH(QStringList, requests);
    QFETCH(QStringList, loaded);
    TestDlg dlg;
    QList<QUrl> expected;
    for (const QString &text : loaded)
        expected << pageAddress(text == QLatin1String("main") ? dlg.page : text);

    // The switch to the loading page and the time-out are checked before settle(), because they
    // must take effect inside loadUrl() and not with the queued load.
    for (const QString &request : requests) {
        dlg.loadUrl(request);
        QVERIFY(dlg.showsLoadingPage());
        QVERIFY(dlg.loading()->isTimeoutActive());
        settle();
    }
    QVERIFY(dlg.webViewContainer()->isBrowserCreated());
    QCOMPARE(dlg.loads(), expected);
    // The expected list went through pageAddress() as well, so this separate check would notice if
    // the conversion lost the fragment.
    QCOMPARE(dlg.loads().first().fragment(), QStringLiteral("/member"));

    dlg.webViewContainer()->fakePage()->finishLoad(true);
    QVERIFY(dlg.showsWebView());
    QVERIFY(!dlg.loading()->isTimeoutActive());
    QVERIFY(dlg.errorMsg().isEmpty());
}

void TestShareCommonDlg::cookiesOnBrowserAndLoad()
{
    TestDlg dlg;
    KxFakeWebPage *page = dlg.webViewContainer()->fakePage();
    dlg.loadUrl(QString());
    settle();
    const int afterCreate = page->cookies().size();
    QVERIFY(afterCreate > 0);
    page->finishLoad(true);
    // Cookies are written once when the browser is created and again when the load finishes. The
    // fake page keeps every write, so 3 cookies after creation would be 6 here.
    QCOMPARE(page->cookies().size(), 2 * afterCreate);
    bool sessionSeen = false;
    for (const QNetworkCookie &cookie : page->cookies()) {
        if (cookie.name() == "orvix_sid") {
            sessionSeen = true;
            QCOMPARE(cookie.value(), QByteArray("secret-session-77"));
            QVERIFY(cookie.isHttpOnly());
        }
    }
    QVERIFY(sessionSeen);

    // The session id never reaches the log.
    QFile log(win::hostHomeFile(QStringLiteral("logs/marlo-host.log")));
    // The check is skipped when the log cannot be opened, since a run may have written none.
    if (log.open(QIODevice::ReadOnly))
        QVERIFY(!log.readAll().contains("secret-session-77"));
}

void TestShareCommonDlg::loadFailure_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("errorPage");
    QTest::addColumn<bool>("byTimeout");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<bool>("errorPageLoaded");
    const QString errorPage = testPage(QStringLiteral("error.html"));
    const QString missing = testPage(QStringLiteral("no-such-error.html"));
    QTest::newRow("service, no error page")
        << false << QString() << false << QStringLiteral("service error") << false;
    QTest::newRow("network, no error page")
        << true << QString() << false << QStringLiteral("network error") << false;
    QTest::newRow("service, error page")
        << false << errorPage << false << QStringLiteral("service error") << true;
    QTest::newRow("network, error page")
        << true << errorPage << false << QStringLiteral("network error") << true;
    // A path that names no file must act like an empty one: the error text is set, but no second
    // load is requested.
    QTest::newRow("named error page missing")
        << false << missing << false << QStringLiteral("service error") << false;
    // A time-out takes the same path as a reported failure, with the same texts and the same error
    // page.
    QTest::newRow("time-out, error page")
        << false << errorPage << true << QStringLiteral("service error") << true;
    QTest::newRow("time-out offline")
        << true << QString() << true << QStringLiteral("network error") << false;
}

void TestShareCommonDlg::loadFailure()
{
    QFETCH(bool, offline);
    QFETCH(QString, errorPage);
    QFETCH(bool, byTimeout);
    QFETCH(QString, errorText);
    QFETCH(bool, errorPageLoaded);

    // While this mutex is held the dialog reports a network error instead of a service error. It
    // is local to the function, so the next row starts online again.
    win::NamedMutexOwner offlineMarker;
    if (offline)
        QVERIFY(offlineMarker.acquire(QStringLiteral("__#_NUBO_NET_WORK_OFFLINE_KEY_#__")));
    TestDlg dlg;
    dlg.errorPage = errorPage;
    dlg.loadUrl(QString());
    settle();
    // The signal is emitted directly instead of waiting for the real timer, while the page has
    // still reported nothing.
    if (byTimeout)
        emit dlg.loading()->sigTimeout();
    else
        dlg.webViewContainer()->fakePage()->finishLoad(
            false, QStringLiteral("net::ERR_FAILED"), -2);

    QCOMPARE(dlg.errorMsg(), errorText);
    QVERIFY(dlg.showsWebView());
    QVERIFY(!dlg.loading()->isTimeoutActive());
    // Loads are compared without another settle(), so the error page must be requested while the
    // failure is handled. "service, error page" expects two addresses, the dialog's page and then
    // the error page; "named error page missing" expects one.
    QList<QUrl> expected { pageAddress(dlg.page) };
    if (errorPageLoaded)
        expected << QUrl::fromLocalFile(errorPage);
    QCOMPARE(dlg.loads(), expected);
}

void TestShareCommonDlg::failingErrorPageIsNotReloaded()
{
    TestDlg dlg;
    dlg.errorPage = testPage(QStringLiteral("error.html"));
    dlg.loadUrl(QString());
    settle();
    KxFakeWebPage *page = dlg.webViewContainer()->fakePage();
    page->finishLoad(false);
    settle();
    // One load of the dialog's page plus one of the error page.
    QCOMPARE(page->loadedUrls().size(), 2);
    // The error page fails too: it is not requested again.
    page->finishLoad(false);
    page->finishLoad(false);
    settle();
    QCOMPARE(page->loadedUrls().size(), 2);
    QCOMPARE(dlg.errorMsg(), QStringLiteral("service error"));

    // A new load of the dialog's page that fails shows the error page again.
    dlg.loadUrl(QString());
    settle();
    page->finishLoad(false);
    // The sequence is now page, error page, page, error page: a fresh loadUrl() allows the error
    // page once more, whereas repeated failures without one do not.
    QCOMPARE(page->loadedUrls().size(), 4);
    QCOMPARE(page->loadedUrls().last(), QUrl::fromLocalFile(dlg.errorPage));
}

void TestShareCommonDlg::crashRecovery()
{
    TestDlg dlg;
    QSignalSpy finished(&dlg, &QDialog::finished);
    // For this caller showDlg() returns at once and also starts the first load, so the test needs
    // no loadUrl().
    QCOMPARE(dlg.showDlg(), 0);
    settle();
    KxFakeWebPage *page = dlg.webViewContainer()->fakePage();
    page->finishLoad(true);
    QCOMPARE(page->loadedUrls().size(), 1);

    // Each of the first four crashes reloads the page at once, so crash n leaves n + 1 recorded
    // loads, for example 5 after the fourth. The good load that ends each round must not reset the
    // crash count.
    for (int crash = 1; crash <= 4; ++crash) {
        page->crashRenderProcess();
        QVERIFY(dlg.crashed());
        QCOMPARE(dlg.crashes(), crash);
        QVERIFY(dlg.showsLoadingPage());
        QCOMPARE(page->loadedUrls().size(), crash + 1);
        QCOMPARE(page->loadedUrls().last(), pageAddress(dlg.page));
        QVERIFY(dlg.isVisible());
        settle();
        page->finishLoad(true);
    }
    QCOMPARE(finished.count(), 0);

    // The fifth crash is past the limit: the load count stays at 5 and the dialog finishes instead
    // of reloading.
    page->crashRenderProcess();
    QCOMPARE(page->loadedUrls().size(), 5);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(finished.count(), 1);
    QVERIFY(dlg.crashed());
}

void TestShareCommonDlg::changeDlgSize_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QSize>("request");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position");
    const QRect start(500, 400, 300, 200);
    // Old edges are inclusive: right 799, bottom 599.
    QTest::newRow("visible, scale 1.5") << 1.5 << true << QSize(400, 300) << QSize(600, 450)
                                        << QPoint((500 + 799 - 600) / 2, (400 + 599 - 450) / 2);
    // 101 * 1.25 = 126.25 and 81 * 1.25 = 101.25 are cut to 126 and 101. The position is halved in
    // whole numbers too: x = (1299 - 126) / 2 = 586 and y = (999 - 101) / 2 = 449.
    QTest::newRow("visible, scale truncated")
        << 1.25 << true << QSize(101, 81) << QSize(126, 101)
        << QPoint((500 + 799 - 126) / 2, (400 + 599 - 101) / 2);
    // A hidden dialog takes the new size but keeps its top left corner.
    QTest::newRow("hidden is not moved")
        << 2.0 << false << QSize(200, 150) << QSize(400, 300) << start.topLeft();
    QTest::newRow("zero width changes nothing")
        << 1.5 << true << QSize(0, 300) << start.size() << start.topLeft();
    QTest::newRow("zero height changes nothing")
        << 1.5 << true << QSize(400, 0) << start.size() << start.topLeft();
    // 150 * 2 and 100 * 2 give the current 300 by 200. Centring again would not be harmless: the
    // inclusive edges give (1299 - 300) / 2 = 499, so the dialog would creep by a pixel.
    QTest::newRow("same scaled size changes nothing")
        << 2.0 << true << QSize(150, 100) << start.size() << start.topLeft();
}

void TestShareCommonDlg::changeDlgSize()
{
    QFETCH(qreal, scale);
    QFETCH(bool, visible);
    QFETCH(QSize, request);
    QFETCH(QSize, size);
    QFETCH(QPoint, position);

    TestDlg dlg;
    dlg.setFixedSize(300, 200);
    dlg.move(500, 400);
    if (visible) {
        dlg.show();
        // The window has to be on screen before its geometry is compared and changed.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    }
    QCOMPARE(dlg.geometry(), QRect(500, 400, 300, 200));
    // Set after the dialog is placed, so the starting geometry is unscaled and only the request
    // below is multiplied.
    KLiteStyle::setDpiScaleForTest(scale);
    dlg.onChangeDlgSize(request.width(), request.height());
    QCOMPARE(dlg.size(), size);
    QCOMPARE(dlg.pos(), position);
    // The dialog must stay fixed in size, so both limits have to follow the new size, or keep the
    // old one when nothing changes.
    QCOMPARE(dlg.minimumSize(), size);
    QCOMPARE(dlg.maximumSize(), size);
}

void TestShareCommonDlg::sameSizeTwiceMovesOnce()
{
    TestDlg dlg;
    dlg.setFixedSize(300, 200);
    dlg.move(500, 400);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.onChangeDlgSize(400, 300);
    // x = (500 + 799 - 400) / 2 = 449 and y = (400 + 599 - 300) / 2 = 349, both rounded down.
    QCOMPARE(dlg.geometry(), QRect(449, 349, 400, 300));
    // Moved away so that a second centring would show: it would put the dialog at (9, 19) instead
    // of leaving it at (10, 20).
    dlg.move(10, 20);
    dlg.onChangeDlgSize(400, 300);
    QCOMPARE(dlg.geometry(), QRect(10, 20, 400, 300));
}

void TestShareCommonDlg::moveToScreenCenter()
{
    QWidget widget;
    widget.setFixedSize(301, 201);
    KShareCommonDlg::moveToScreenCenter(&widget);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centring uses the full size of the primary screen: at a width of 1920, x is (1920 - 301) / 2
    // = 809.
    QCOMPARE(widget.pos(), QPoint((screen.width() - 301) / 2, (screen.height() - 201) / 2));
    // A null widget is accepted; the test passes if the call simply returns.
    KShareCommonDlg::moveToScreenCenter(nullptr);
}

void TestShareCommonDlg::escape_data()
{
    // QtTest checks each value's type against its column, so the KitFigures constants used in the
    // rows must be uint.
    QTest::addColumn<uint>("message");
    QTest::addColumn<uint>("key");
    QTest::addColumn<bool>("ends");
    QTest::newRow("Escape released") << KitFigures::keyUpMessage << KitFigures::escapeKey << true;
    QTest::newRow("Escape pressed") << KitFigures::keyDownMessage << KitFigures::escapeKey << false;
    QTest::newRow("Enter released") << KitFigures::keyUpMessage << KitFigures::enterKey << false;
}

void TestShareCommonDlg::escape()
{
    QFETCH(uint, message);
    QFETCH(uint, key);
    QFETCH(bool, ends);
    TestDlg dlg;
    dlg.show();
    QSignalSpy finished(&dlg, &QDialog::finished);
    // Keys typed into the page reach the dialog as native messages through this container signal
    // and not as Qt key events, so the test emits the signal itself. Only the release of Escape
    // ends the dialog, with result 0.
    emit dlg.webViewContainer()->chromeWidgetWinMessage(0, message, key, 0);
    QCOMPARE(finished.count(), ends ? 1 : 0);
    QCOMPARE(dlg.isVisible(), !ends);
    if (ends)
        QCOMPARE(finished.first().first().toInt(), 0);
}

void TestShareCommonDlg::initRunsOnceOnFirstShow()
{
    {
        // Building a dialog and loading its page must not call init() as long as it is not shown.
        TestDlg never;
        never.loadUrl(QString());
        QCOMPARE(never.initCount, 0);
    }
    TestDlg dlg;
    dlg.show();
    QCOMPARE(dlg.initCount, 1);
    dlg.hide();
    dlg.show();
    // Showing through setDlgVisible() must respect the same once-only rule as show().
    dlg.setDlgVisible(false);
    dlg.setDlgVisible(true);
    QCOMPARE(dlg.initCount, 1);
}

void TestShareCommonDlg::showDlgExecForOfficeApp()
{
    TestDlg dlg(QStringLiteral("tabo:sheet"));
    // The application name in the record decides this, and with it whether showDlg() blocks in a
    // nested event loop or returns at once.
    QVERIFY(dlg.isFromVuviroHost());
    bool guardFired = false;
    // Has to be queued before showDlg(), which does not return until the dialog is done. The 7
    // differs from the results 0 and 1 seen elsewhere, so it proves that the code given to done()
    // is passed on.
    QTimer::singleShot(50, &dlg, [&dlg] { dlg.done(7); });
    // Ends the nested loop in any case, so that a fault fails instead of hanging.
    QTimer::singleShot(5000, &dlg, [&dlg, &guardFired] {
        guardFired = true;
        // The qualified call goes straight to QDialog, which leaves the nested loop on hiding,
        // whatever the derived classes do in their own overrides.
        dlg.QDialog::setVisible(false);
    });
    const int result = dlg.showDlg();
    QVERIFY(!guardFired);
    QCOMPARE(result, 7);
    QCOMPARE(dlg.initCount, 1);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.windowOpacity(), 1.0);
}

void TestShareCommonDlg::showDlgShowsForOtherCallers()
{
    TestDlg dlg(QStringLiteral("marlo-host"));
    QVERIFY(!dlg.isFromVuviroHost());
    // Here 0 is no dialog result: the call has returned while the dialog is still open.
    QCOMPARE(dlg.showDlg(), 0);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.initCount, 1);
    QVERIFY(dlg.showsLoadingPage());
}

void TestShareCommonDlg::closeAndBackRequests()
{
    TestDlg dlg;
    dlg.show();
    QSignalSpy closeSpy(&dlg, &KShareCommonDlg::sigCloseShareDialog);
    QSignalSpy backSpy(&dlg, &KShareCommonDlg::sigBackToLastDialog);
    QSignalSpy finished(&dlg, &QDialog::finished);
    // Going back only sends its signal and leaves the dialog open; whoever receives it decides
    // what comes next.
    dlg.onBackToLastDialog();
    QCOMPARE(backSpy.count(), 1);
    QVERIFY(dlg.isVisible());
    // Closing sends its signal and also ends the dialog with 1, where Escape ends it with 0.
    dlg.onCloseShareDlg();
    QCOMPARE(closeSpy.count(), 1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), 1);
    QVERIFY(!dlg.isVisible());
}

void TestShareCommonDlg::logout_data()
{
    QTest::addColumn<bool>("stillLoggedIn");
    QTest::newRow("logged out ends with 1") << false;
    QTest::newRow("still logged in stays") << true;
}

void TestShareCommonDlg::logout()
{
    QFETCH(bool, stillLoggedIn);
    TestDlg dlg;
    dlg.show();
    QSignalSpy finished(&dlg, &QDialog::finished);
    // The signal carries no login state, so the cache must hold the new state before it is
    // emitted. A change that leaves the user logged in must not end the dialog.
    writeLogin(stillLoggedIn);
    emit KNuboIpcClient::instance()->cloudSvr()->loginStatusChanged();
    QCOMPARE(finished.count(), stillLoggedIn ? 0 : 1);
    if (!stillLoggedIn)
        QCOMPARE(finished.first().first().toInt(), 1);
}

void TestShareCommonDlg::deferredSetUpOnce()
{
    TestDlg dlg(QStringLiteral("orvix"), true);
    QVERIFY(!dlg.webViewContainer());
    QVERIFY(!dlg.loading());
    QVERIFY(!dlg.stack());
    // In deferred mode this call does what the constructor does otherwise: it creates the
    // container, the two-page layout and the running time-out.
    dlg.initWebViewContainer();
    KxWebViewContainer *first = dlg.webViewContainer();
    QVERIFY(first);
    QCOMPARE(first->parent(), &dlg);
    QStackedLayout *layout = dlg.stack();
    QVERIFY(layout);
    QCOMPARE(layout->count(), 2);
    QCOMPARE(layout->widget(0), dlg.loading());
    QVERIFY(dlg.showsWebView());
    QVERIFY(dlg.loading()->isTimeoutActive());
    // A repeated call must keep the existing objects; a second container or layout would leave
    // earlier pointers out of date.
    dlg.initWebViewContainer();
    QCOMPARE(dlg.webViewContainer(), first);
    QCOMPARE(dlg.stack(), layout);
    QCOMPARE(dlg.findChildren<KxWebViewContainer *>().size(), 1);
}

void TestShareCommonDlg::deferredTakenContainer_data()
{
    QTest::addColumn<bool>("finishedBefore");
    QTest::newRow("page already loaded") << true;
    QTest::newRow("page still loading") << false;
}

void TestShareCommonDlg::deferredTakenContainer()
{
    QFETCH(bool, finishedBefore);
    // Created without a parent. setUpWebViewContainer() makes the dialog its parent, so the dialog
    // deletes it and the test must not.
    auto *prepared = new KxWebViewContainer(nullptr, 0, QStringLiteral("preload"));
    prepared->createBrowser(QUrl::fromLocalFile(testPage(QStringLiteral("main.html"))));
    settle();
    if (finishedBefore)
        prepared->fakePage()->finishLoad(true);

    TestDlg dlg(QStringLiteral("orvix"), true);
    dlg.setUpWebViewContainer(prepared);
    QCOMPARE(dlg.webViewContainer(), prepared);
    QCOMPARE(prepared->parent(), &dlg);
    QVERIFY(dlg.showsWebView());
    // A finished page sends no load signal any more, so no time-out may wait for one.
    QCOMPARE(dlg.loading()->isTimeoutActive(), !finishedBefore);
    // The late report must still reach the dialog, which shows that it connected to a container
    // whose load began before the hand-over.
    if (!finishedBefore)
        prepared->fakePage()->finishLoad(true);
    QVERIFY(!dlg.loading()->isTimeoutActive());
    QVERIFY(dlg.errorMsg().isEmpty());
}

void TestShareCommonDlg::hideDlgAndVisibility()
{
    TestDlg dlg;
    dlg.setDlgVisible(true);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.windowOpacity(), 1.0);
    dlg.onHideDlg();
    QVERIFY(!dlg.isVisible());
    // Hiding also makes the window fully transparent, so showing it again has to restore the
    // opacity or it would be open but unseen.
    QCOMPARE(dlg.windowOpacity(), 0.0);
    dlg.setDlgVisible(true);
    QCOMPARE(dlg.windowOpacity(), 1.0);
}

void TestShareCommonDlg::loadingPageShowsTheAnimation()
{
    // The module's resource package, registered from beside the library as the module does.
    const QString package
        = qEnvironmentVariable("MARLO_LIB_DIR") + QStringLiteral("/mui/default/marlo.data");
    // Registered before the dialog is built, so that the animation's resource path can be
    // resolved. The path depends on MARLO_LIB_DIR being set for the run.
    QVERIFY2(QResource::registerResource(package), qPrintable(package));
    TestDlg dlg;
    dlg.showDlg();
    QVERIFY(dlg.showsLoadingPage());
    const KMovieLabel *label = dlg.loading()->findChild<KMovieLabel *>();
    QVERIFY(label);
    QCOMPARE(label->fileName(), QStringLiteral("res:/res/marlo/gif/loading.gif"));
    QVERIFY(label->animation());
    // A single frame would be a still picture and not an animation.
    QVERIFY(label->animation()->frameCount() > 1);
    // The frame shown is not blank: something is drawn on the white page.
    const QImage frame = label->animation()->currentImage();
    bool drawn = false;
    // Both loops stop at the first pixel that is not white. An empty image has no pixels, so drawn
    // stays false and the check fails.
    for (int y = 0; y < frame.height() && !drawn; ++y) {
        for (int x = 0; x < frame.width() && !drawn; ++x)
            drawn = frame.pixelColor(x, y) != QColor(Qt::white);
    }
    QVERIFY(drawn);
    QResource::unregisterResource(package);
}

int main(int argc, char **argv)
{
    // The application has to exist before any widget is created, and being declared first it also
    // outlives the test object.
    KCoreApplication application(argc, argv);
    TestShareCommonDlg test;
    // The return value is the number of failed tests, so an exit code of 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharecommondlg.moc"
