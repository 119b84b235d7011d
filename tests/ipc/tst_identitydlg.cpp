/*
 * Checks the identity dialog from outside by playing the parts of its web page, its mouse and
 * keyboard and its cloud connection. Most cases build a ShownDialog, hand it an address through
 * loadPage() and then act through the fake page or the signals of the web view container. Results
 * are read from the view that shows, the addresses passed to the recorder, the dialog's signals
 * and the events that reach the collecting process. That process is shared by all cases, so init()
 * clears it and points the settings at it before each one. A dialog that closes deletes itself on
 * a later turn, which is why its end is polled through a QPointer.
 */
#include "core/marlomodule.h"
#include "ipc/knuboipcclient.h"
#include "ipc/kusersecureidentitydlg.h"
#include "ipc/kusersecureresource.h"
#include "support/collectsimprocess.h"
#include "support/fakenubopeer.h"
#include "support/signedinhome.h"
#include "support/urlopenrecorder.h"
#include "ui/kit/kitfigures.h"
#include "win/hosthome.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The default address of loadPage(). Its host is also the one whose links the cases below expect
// to be opened outside the dialog.
const QString pageUrl = QStringLiteral("https://account.orvix.example/v1/realname?from=share");

// Turns any JSON value into a QJsonValue. The brackets make an array of it, as a document needs an
// array or an object at its top: {"method":"reloadPage"} is parsed as [{"method":"reloadPage"}]
// and element 0 is returned. Text that does not parse gives an undefined value, not a failure.
QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return document.array().at(0);
}

// A dialog whose verification page has loaded and shows.
struct ShownDialog
{
    // Becomes null when the dialog deletes itself, so a case can test for the end and the
    // destructor does not delete twice.
    QPointer<KUserSecureIdentityDlg> dialog;

    // The part after the colon comes back as p5=gate in the events that pageCalls() looks for. The
    // part before it makes the dialog non-modal, as nameSplit() checks.
    explicit ShownDialog(const QString &name = QStringLiteral("notepad:gate"))
        : dialog(new KUserSecureIdentityDlg(nullptr, name))
    {
        // The dialog does not ask for its address within this call but on a later turn, so a case
        // can still attach a spy after the constructor.
        dialog->show();
    }
    // Deletes the dialog if it is still there; deleting null does nothing.
    ~ShownDialog() { delete dialog.data(); }

    // Gives false if the address did not reach the page or the page did not come to show, so
    // callers wrap it in QVERIFY. It does not wait for mainUrlRequested: the answer is given
    // whether or not the dialog has asked yet.
    bool loadPage()
    {
        dialog->onUpdateMainUrl(pageUrl);
        KxFakeWebPage *page = dialog->mainWebView()->fakePage();
        if (!page || page->loadedUrls().isEmpty())
            return false;
        // The fake page ends a load only when told to, and the dialog must change views within
        // this call.
        page->finishLoad(true);
        return dialog->shownView() == dialog->mainWebView()->getWebView();
    }
    // Looked up anew each time, because a crash replaces the main view and its page with it. Don't
    // keep the pointer across a crash.
    KxFakeWebPage *page() const { return dialog->mainWebView()->fakePage(); }
};

} // namespace

class TestIdentityDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, but init() before every row of every case.
    void initTestCase();
    void init();

    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // for each row.
    void nameSplit_data();
    void nameSplit();
    void firstAddressCreatesTheBrowserLaterOnesLoad();
    void unusableAddressesLoadNothing_data();
    void unusableAddressesLoadNothing();
    void pageCalls_data();
    void pageCalls();
    void onlyThePageMethodsAreCallable_data();
    void onlyThePageMethodsAreCallable();
    void clickedLinksPassTheUrlCheck();
    void failedLoadShowsTheErrorPage();
    void waitEndsInTheErrorPageAndCloseReportsIt();
    void crashRebuildsTheMainView();
    void keysOfTheWebView_data();
    void keysOfTheWebView();
    void dragStaysOnTheScreens_data();
    void dragStaysOnTheScreens();
    void loginChanges();

private:
    // The identity events whose fields begin so; each case uses an entry text of its own, as an
    // event of an earlier case may still arrive.
    QStringList identityRecords(const QString &fields);

    // Started once and kept until the test object goes; the cases read its records through
    // identityRecords().
    CollectSimProcess collectSim;
};

void TestIdentityDlg::initTestCase()
{
    QVERIFY(SignedInHome::reset());
    // An empty text from start() means that the process runs.
    QVERIFY2(collectSim.start().isEmpty(), "collect-sim");
}

void TestIdentityDlg::init()
{
    // Needed before each case, not just once: loginChanges() saves a logged-out cache, which must
    // not reach a case that runs after it.
    QVERIFY(SignedInHome::reset());
    QSettings store(
        win::hostHomeFile(QStringLiteral("settings/infocollect.ini")), QSettings::IniFormat);
    store.setValue(QStringLiteral("hosts/share"), collectSim.hostText());
    // Writes the file now rather than on a later turn, so that the host is in place before a
    // dialog sends its first event.
    store.sync();
    collectSim.clear();
}

QStringList TestIdentityDlg::identityRecords(const QString &fields)
{
    // A plain substring search, so the fields must be given in the order they are sent. With
    // "&p5=gate&p6=1&p7=0" it finds the events containing
    // "p4=newshare_identity&p5=gate&p6=1&p7=0".
    return collectSim.records().filter(QStringLiteral("p4=newshare_identity") + fields);
}

// The name is split at its first colon: "dekk:a:b" gives the app "dekk" and the entry "a:b".
// Without a colon the whole name serves as both. Of the apps listed, notepad alone leaves the
// dialog non-modal.
void TestIdentityDlg::nameSplit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("modal");

    QTest::newRow("office app and entry") << "tabo:share_panel"
                                          << "tabo"
                                          << "share_panel" << true;
    QTest::newRow("no colon") << "notepad"
                              << "notepad"
                              << "notepad" << false;
    QTest::newRow("office app alone") << "orvix"
                                      << "orvix"
                                      << "orvix" << true;
    // A colon with nothing after it gives an empty entry; the app name is not used in its place.
    QTest::newRow("empty entry") << "pdf:"
                                 << "pdf"
                                 << "" << true;
    QTest::newRow("second colon kept") << "dekk:a:b"
                                       << "dekk"
                                       << "a:b" << true;
}

void TestIdentityDlg::nameSplit()
{
    QFETCH(QString, name);
    QFETCH(QString, appName);
    QFETCH(QString, entry);
    QFETCH(bool, modal);
    KUserSecureIdentityDlg dialog(nullptr, name);
    QCOMPARE(dialog.appName(), appName);
    QCOMPARE(dialog.entry(), entry);
    QCOMPARE(dialog.isModal(), modal);
    // The starting size, which a refused onSetDlgSize must also leave as it is.
    QCOMPARE(dialog.size(), QSize(450, 481));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Binding your phone number"));
}

void TestIdentityDlg::firstAddressCreatesTheBrowserLaterOnesLoad()
{
    ShownDialog shown;
    QSignalSpy asked(shown.dialog.data(), &KUserSecureIdentityDlg::mainUrlRequested);
    // Passes only if the request comes after the constructor has returned.
    QVERIFY(asked.wait());
    QCOMPARE(shown.dialog->shownView(), shown.dialog->loadingWidget());
    KxWebViewContainer *main = shown.dialog->mainWebView();
    // Attached before the address is handed over, so that the creation cannot be missed.
    QSignalSpy created(main, &KxWebViewContainer::browserCreated);
    QVERIFY(shown.loadPage());
    QTRY_COMPARE(created.size(), 1);
    // The script runs in the page once it has loaded and takes the border off its main block.
    QVERIFY(
        shown.page()->scripts().contains(QStringLiteral("$('.main').css(\"border\", \"none\")")));

    // A reload from the page asks for the address again; it goes to the same browser.
    shown.page()->call(QStringLiteral("clientAPI"), QStringLiteral("jsAsynCall"),
        json(R"({"method":"reloadPage"})"));
    // The loading view returns at once, before a new address has come.
    QCOMPARE(shown.dialog->shownView(), shown.dialog->loadingWidget());
    QVERIFY(asked.wait());
    const QString renewed = QStringLiteral("https://account.orvix.example/v1/realname?t=2");
    shown.dialog->onUpdateMainUrl(renewed);
    // The same container must take the second address; a new one would lose the page's browser.
    QCOMPARE(shown.dialog->mainWebView(), main);
    QCOMPARE(shown.page()->loadedUrls().last(), QUrl(renewed));
    QTest::qWait(0); // Proves that no second view is made on a later turn.
    QCOMPARE(created.size(), 1);
}

// Each text lacks a host, a scheme or both, so none can be used as a web address.
void TestIdentityDlg::unusableAddressesLoadNothing_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << "";
    QTest::newRow("no host") << "https://";
    QTest::newRow("relative path") << "v1/realname?x=1";
    QTest::newRow("not an address") << "::::";
}

void TestIdentityDlg::unusableAddressesLoadNothing()
{
    QFETCH(QString, url);
    ShownDialog shown;
    shown.dialog->onUpdateMainUrl(url);
    // The fake page exists before any browser does, so both can be checked: no browser was created
    // and no load was asked for.
    QVERIFY(!shown.dialog->mainWebView()->isBrowserCreated());
    QVERIFY(shown.page()->loadedUrls().isEmpty());
}

// The rows give what the page passes to jsAsynCall, whether that closes the dialog, whether it
// counts as finished, and which addresses go out. "%1" marks the place where pageCalls() puts the
// help address.
void TestIdentityDlg::pageCalls_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("finishes");
    QTest::addColumn<QStringList>("opened");

    // Must stay equal to the address that pageCalls() fills in, or the "cloud address" row fails.
    const QString help = QStringLiteral("https://account.orvix.example/help?a=1");
    QTest::newRow("finish") << R"({"method":"identityFinish"})" << true << true << QStringList();
    // Closes the dialog like identityFinish, but without the identityFinished signal.
    QTest::newRow("close window") << R"({"method":"jsCloseWindow"})" << true << false
                                  << QStringList();
    QTest::newRow("cloud address")
        << R"({"method":"jsGotoUrl","url":"%1"})" << false << false << QStringList { help };
    QTest::newRow("address refused")
        << R"({"method":"jsGotoUrl","url":"https://elsewhere.example/"})" << false << false
        << QStringList();
    // The host is the accepted one; the scheme alone makes the difference.
    QTest::newRow("plain http") << R"({"method":"jsGotoUrl","url":"http://account.orvix.example/"})"
                                << false << false << QStringList();
    QTest::newRow("url not a text")
        << R"({"method":"jsGotoUrl","url":7})" << false << false << QStringList();
    QTest::newRow("no url") << R"({"method":"jsGotoUrl"})" << false << false << QStringList();
    // A good address without a method does nothing: the method is what selects the action.
    QTest::newRow("no method") << R"({"url":"%1"})" << false << false << QStringList();
    QTest::newRow("method not a text") << R"({"method":1})" << false << false << QStringList();
    // The page may call onCloseDlg directly, but it is not a method name that jsAsynCall knows.
    QTest::newRow("other method") << R"({"method":"onCloseDlg"})" << false << false
                                  << QStringList();
    QTest::newRow("not an object") << R"("identityFinish")" << false << false << QStringList();
    QTest::newRow("long text") << QStringLiteral(R"({"method":"%1"})").arg(QString(100000, 'x'))
                               << false << false << QStringList();
}

void TestIdentityDlg::pageCalls()
{
    QFETCH(QString, args);
    QFETCH(bool, closes);
    QFETCH(bool, finishes);
    QFETCH(QStringList, opened);
    UrlOpenRecorder recorder;
    ShownDialog shown;
    QVERIFY(shown.loadPage());
    QSignalSpy finished(shown.dialog.data(), &KUserSecureIdentityDlg::identityFinished);

    // Only texts with a marker go through arg(), which warns when it finds no place to fill.
    const QString text = args.contains(QLatin1String("%1"))
        ? args.arg(QStringLiteral("https://account.orvix.example/help?a=1"))
        : args;
    const QString callId
        = shown.page()->call(QStringLiteral("clientAPI"), QStringLiteral("jsAsynCall"),
            QJsonDocument::fromJson(("[" + text + "]").toUtf8()).array().at(0));
    // An ignored request still gets a good answer, since the call itself was allowed. For a
    // closing dialog the answer is not read.
    if (!closes)
        QCOMPARE(shown.page()->answersTo(callId).value(0).ok, true);
    QCOMPARE(finished.size(), finishes ? 1 : 0);
    QCOMPARE(recorder.opened(), opened);
    // The dialog hides at once and is deleted later, so the pointer is still valid here.
    QCOMPARE(shown.dialog->isVisible(), !closes);
    if (closes)
        QTRY_VERIFY(shown.dialog.isNull());
    // The event travels to another process, so it is polled for. In it p6=1 goes with a finished
    // identity.
    if (finishes)
        QTRY_COMPARE(identityRecords(QStringLiteral("&p5=gate&p6=1&p7=0")).size(), 1);
}

// Being a slot is not enough to be callable from the page. The refused rows name a public slot
// that these tests call themselves, another dialog's call, a protected slot and one inherited from
// QWidget.
void TestIdentityDlg::onlyThePageMethodsAreCallable_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("args");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("size") << "onSetDlgSize"
                          << R"({"width":300,"height":200})" << true;
    // The call is accepted, but its figures are not used.
    QTest::newRow("size out of range") << "onSetDlgSize"
                                       << R"({"width":-5,"height":0})" << true;
    QTest::newRow("close") << "onCloseDlg"
                           << "null" << true;
    QTest::newRow("close button") << "onCloseBtnPressed"
                                  << "null" << true;
    QTest::newRow("new address") << "onUpdateMainUrl"
                                 << R"("https://account.orvix.example/x")" << false;
    QTest::newRow("other dialog") << "onOtherShareDlgNeedShow"
                                  << "null" << false;
    QTest::newRow("protected slot") << "onWebViewReloadPage"
                                    << "null" << false;
    QTest::newRow("inherited slot") << "close"
                                    << "null" << false;
}

void TestIdentityDlg::onlyThePageMethodsAreCallable()
{
    QFETCH(QString, method);
    QFETCH(QString, args);
    QFETCH(bool, accepted);
    ShownDialog shown;
    QVERIFY(shown.loadPage());
    // Taken before the call, to show that a refused onUpdateMainUrl loaded nothing.
    const int loads = shown.page()->loadedUrls().size();
    const QString callId = shown.page()->call(QStringLiteral("clientAPI"), method,
        QJsonDocument::fromJson(("[" + args + "]").toUtf8()).array().at(0));
    // A refusal must be answered as failed and leave the dialog, its loads and its view untouched.
    if (!accepted) {
        QCOMPARE(shown.page()->answersTo(callId).value(0).ok, false);
        QVERIFY(shown.dialog->isVisible());
        QCOMPARE(shown.page()->loadedUrls().size(), loads);
        QCOMPARE(shown.dialog->shownView(), shown.dialog->mainWebView()->getWebView());
        return;
    }
    if (method == QLatin1String("onSetDlgSize")) {
        QCOMPARE(shown.page()->answersTo(callId).value(0).ok, true);
        // The minus sign tells the out-of-range row apart: -5 by 0 keeps 450 by 481, while 300 by
        // 200 is taken as given.
        QCOMPARE(shown.dialog->size(), args.contains('-') ? QSize(450, 481) : QSize(300, 200));
    } else {
        QTRY_VERIFY(shown.dialog.isNull());
    }
}

void TestIdentityDlg::clickedLinksPassTheUrlCheck()
{
    UrlOpenRecorder recorder;
    ShownDialog shown;
    QVERIFY(shown.loadPage());
    KxWebViewContainer *main = shown.dialog->mainWebView();
    // Clicked links and popups go through the same check. Of the three addresses only the first
    // has both the accepted scheme and host, so it alone is opened.
    emit main->linkClicked({ QUrl(QStringLiteral("https://account.orvix.example/terms")), true });
    emit main->cefPopupWindow({ QUrl(QStringLiteral("https://elsewhere.example/terms")), true });
    emit main->cefPopupWindow({ QUrl(QStringLiteral("zeqlink://page=home")), true });
    QCOMPARE(
        recorder.opened(), QStringList { QStringLiteral("https://account.orvix.example/terms") });
}

void TestIdentityDlg::failedLoadShowsTheErrorPage()
{
    ShownDialog shown;
    shown.dialog->onUpdateMainUrl(pageUrl);
    // A load that ends badly shows the error page at once, without the wait tested in the next
    // case.
    shown.page()->finishLoad(false, QStringLiteral("refused"), -102);
    QCOMPARE(shown.dialog->shownView(), shown.dialog->errorWebView()->getWebView());
}

void TestIdentityDlg::waitEndsInTheErrorPageAndCloseReportsIt()
{
    const QString errorPage = KUserSecureResource::instance()->errorPagePath();
    // Compared as text, so the double slash before the file name is part of what is expected.
    QCOMPARE(errorPage,
        MarloModule::instance()->moduleDir()
            + QStringLiteral("/mui/default/res/usersecurecenter//errPage_auto.html"));

    ShownDialog shown(QStringLiteral("notepad:timeout"));
    QSignalSpy finished(shown.dialog.data(), &KUserSecureIdentityDlg::identityFinished);
    // The error page is loaded before anything has gone wrong, so it is ready when it is needed.
    QCOMPARE(shown.dialog->errorWebView()->loadedUrl(), QUrl::fromLocalFile(errorPage));
    shown.dialog->onUpdateMainUrl(pageUrl);
    // The page never answers: after the wait the error page shows and the load is stopped.
    QTRY_COMPARE_WITH_TIMEOUT(
        shown.dialog->shownView(), shown.dialog->errorWebView()->getWebView(), 8000);
    QVERIFY(!shown.page()->isLoading());
    // A late end of the stopped load changes nothing.
    shown.page()->finishLoad(true);
    QCOMPARE(shown.dialog->shownView(), shown.dialog->errorWebView()->getWebView());

    shown.dialog->findChild<QAbstractButton *>(QStringLiteral("closeButton"))->click();
    // Closing from the error page emits identityFinished, unlike jsCloseWindow in pageCalls(). The
    // event tells the outcomes apart: p6=0 and p7=1 here, p6=1 and p7=0 after a finished identity.
    QCOMPARE(finished.size(), 1);
    QTRY_VERIFY(shown.dialog.isNull());
    QTRY_COMPARE(identityRecords(QStringLiteral("&p5=timeout&p6=0&p7=1")).size(), 1);
}

void TestIdentityDlg::crashRebuildsTheMainView()
{
    ShownDialog shown;
    QSignalSpy asked(shown.dialog.data(), &KUserSecureIdentityDlg::mainUrlRequested);
    // The first request must be in before the crash, so that the second one counted below can only
    // come from the rebuilt view.
    QTRY_COMPARE(asked.size(), 1);
    QVERIFY(shown.loadPage());
    // The old container is deleted on a later turn, so it is watched rather than compared with
    // null at once.
    QPointer<KxWebViewContainer> crashed = shown.dialog->mainWebView();
    KxWebViewContainer *errorView = shown.dialog->errorWebView();

    shown.page()->crashRenderProcess();
    QCOMPARE(shown.dialog->shownView(), shown.dialog->loadingWidget());
    // The new view must already be in place when the crash call returns; the error view is kept as
    // it was.
    QVERIFY(shown.dialog->mainWebView() && shown.dialog->mainWebView() != crashed);
    QCOMPARE(shown.dialog->errorWebView(), errorView);
    QTRY_VERIFY(crashed.isNull());
    QTRY_COMPARE(asked.size(), 2);

    // The rebuilt view gets a browser of its own for the address.
    QVERIFY(shown.loadPage());
    QVERIFY(shown.dialog->mainWebView()->isBrowserCreated());

    // After a crash the error page can still be shown.
    shown.page()->crashRenderProcess();
    // Calls the slot by its name, which works whatever its access and saves waiting for the real
    // time-out.
    QMetaObject::invokeMethod(shown.dialog.data(), "onWebViewLoadWaitTimeout");
    QCOMPARE(shown.dialog->shownView(), errorView->getWebView());
}

// Only the release of a key acts. Escape closes and F5 reloads, while pressing Escape or releasing
// another key changes nothing.
void TestIdentityDlg::keysOfTheWebView_data()
{
    QTest::addColumn<uint>("message");
    QTest::addColumn<uint>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("reloads");

    QTest::newRow("escape released")
        << KitFigures::keyUpMessage << KitFigures::escapeKey << true << false;
    QTest::newRow("F5 released") << KitFigures::keyUpMessage << KitFigures::f5Key << false << true;
    QTest::newRow("escape pressed")
        << KitFigures::keyDownMessage << KitFigures::escapeKey << false << false;
    QTest::newRow("other key") << KitFigures::keyUpMessage << 65u << false << false;
}

void TestIdentityDlg::keysOfTheWebView()
{
    QFETCH(uint, message);
    QFETCH(uint, key);
    QFETCH(bool, closes);
    QFETCH(bool, reloads);
    ShownDialog shown;
    QVERIFY(shown.loadPage());
    // Stands for a key message that reached the web view's own window and so did not come to the
    // dialog as a Qt key event.
    emit shown.dialog->mainWebView()->chromeWidgetWinMessage(0, message, key, 0);
    QCOMPARE(shown.dialog->isVisible(), !closes);
    if (!closes) {
        // With the page loaded, the loading view can only be back because of a reload.
        QCOMPARE(shown.dialog->shownView() == shown.dialog->loadingWidget(), reloads);
        // F5 on the dialog itself reloads as well.
        if (!reloads) {
            QTest::keyRelease(shown.dialog.data(), Qt::Key_F5);
            QCOMPARE(shown.dialog->shownView(), shown.dialog->loadingWidget());
        }
    }
}

// Moves of 5000 are meant to run past the screens, so that the limit decides where the dialog
// ends. The small move must be followed exactly.
void TestIdentityDlg::dragStaysOnTheScreens_data()
{
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QString>("expected");

    QTest::newRow("far down") << QPoint(0, 5000) << "bottom";
    QTest::newRow("far up") << QPoint(0, -5000) << "top";
    QTest::newRow("far left") << QPoint(-5000, 0) << "left";
    QTest::newRow("far right") << QPoint(5000, 0) << "right";
    QTest::newRow("a little") << QPoint(7, 9) << "moved";
}

void TestIdentityDlg::dragStaysOnTheScreens()
{
    QFETCH(QPoint, by);
    QFETCH(QString, expected);
    ShownDialog shown;
    KUserSecureIdentityDlg *dialog = shown.dialog.data();
    // The limits are those of the rectangle around all screens, less the parts the desktop keeps
    // for itself.
    QRect area;
    for (QScreen *screen : QGuiApplication::screens())
        area |= screen->availableGeometry();
    dialog->move(area.left() + 40, area.top() + 40);
    // Read back rather than assumed, as the place asked for need not be the one given.
    const QPoint start = dialog->pos();
    const QPoint grab(100, 10);
    QMouseEvent press(QEvent::MouseButtonPress, grab, dialog->mapToGlobal(grab), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &press);
    // Worked out before the move is sent, while the dialog is still at its start.
    const QPoint to = dialog->mapToGlobal(grab) + by;
    QMouseEvent move(
        QEvent::MouseMove, grab + by, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &move);
    QMouseEvent release(
        QEvent::MouseButtonRelease, grab + by, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &release);

    // With an area of 1920 by 1080 at 0,0 and a dialog 450 wide, the limits are y = 1080 - 34 =
    // 1046 at the bottom, y = 0 at the top, x = 0 - 450 + 36 = -414 on the left and x = 1920 - 10
    // = 1910 on the right. A strip to grab stays on the screens each time.
    const QPoint at = dialog->pos();
    if (expected == QLatin1String("bottom"))
        QCOMPARE(at.y(), area.top() + area.height() - 34);
    else if (expected == QLatin1String("top"))
        QCOMPARE(at.y(), area.top());
    else if (expected == QLatin1String("left"))
        QCOMPARE(at.x(), area.left() - dialog->width() + 36);
    else if (expected == QLatin1String("right"))
        QCOMPARE(at.x(), area.left() + area.width() - 10);
    else
        QCOMPARE(at, start + by);

    // After the release the mouse moves the dialog no more.
    QMouseEvent later(
        QEvent::MouseMove, grab, to + QPoint(30, 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &later);
    QCOMPARE(dialog->pos(), at);
}

void TestIdentityDlg::loginChanges()
{
    // Made before initIpc(), so that the client finds a peer to connect to.
    FakeNuboPeer peer;
    QVERIFY(KNuboIpcClient::instance()->initIpc());
    ShownDialog shown;
    // Attached before the event is sent. Waiting for it makes sure that the client has dealt with
    // the change before the host's signal follows.
    QSignalSpy ready(KNuboIpcClient::instance(), &KNuboIpcClient::LoginStatusReady);
    peer.emitEvent("LoginStatusChange");
    QTRY_VERIFY(ready.size() >= 1);

    // Still logged in: the host's login change leaves the dialog open.
    emit KNuboIpcClient::instance()->cloudSvr()->loginStatusChanged();
    QVERIFY(shown.dialog->isVisible());
    // An empty cache stands for a logged-out user. The same host signal is then sent again, so the
    // saved state alone decides that the dialog closes.
    KNuboIpcLoginCache loggedOut;
    QVERIFY(saveLoginCache(loggedOut));
    emit KNuboIpcClient::instance()->cloudSvr()->loginStatusChanged();
    QTRY_VERIFY(shown.dialog.isNull());
}

QTEST_MAIN(TestIdentityDlg)
#include "tst_identitydlg.moc"
