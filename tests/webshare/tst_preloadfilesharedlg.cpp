/*
 * Drives one share dialog without its pool, against a fake web page that the tests steer by hand.
 * init() makes a fresh dialog for each test and data row; prepare() gives it a container, a bridge
 * and a loaded page, with or without the page's report that its preload finished. That report
 * decides what showDlg() does: refuse, or send the page a show event. The tests play the page
 * through call(), finishLoad() and crashRenderProcess(), then look at the page's recorded events
 * and URLs, at sigCloseDlg and at the window itself.
 */
#include "support/dialogfixtures.h"
#include "ui/kit/kitfigures.h"
#include "webshare/kpreloadfilesharedlg.h"
#include "webshare/marlojshandler.h"

#include "core/ksharefileinfo.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kliteshadowbordertoframelesswindow.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

const QString bridgeName = QStringLiteral("clientAPI");
// Counting these events tells a real show from an off-screen one: the page gets one from showDlg()
// and none from the pre-show.
const QString showEvent = QStringLiteral("event.newFileShare.showShareDialog");

// Only the application name varies, because it decides whether the first show runs a nested event
// loop.
KShareFileInfo sampleRecord(const QString &appName)
{
    KShareFileInfo record;
    record.fileId = QStringLiteral("f-7");
    record.fileName = QStringLiteral("Budget.xlsx");
    record.filePath = QStringLiteral("/docs/Budget.xlsx");
    record.appName = appName;
    record.sharePageType = QStringLiteral("share");
    return record;
}

} // namespace

class TestPreloadFileShareDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showBeforeReady_data();
    void showBeforeReady();
    void showAfterReadyHandsOverRecord();
    void execOnlyOnFirstShow_data();
    void execOnlyOnFirstShow();
    void officeFirstShowLastsAcrossASubDialog();
    void everyEndIsReportedOnce_data();
    void everyEndIsReportedOnce();
    void crashedPageReloadsFullPage();
    void readyDialogIsShownOffScreenOnce_data();
    void readyDialogIsShownOffScreenOnce();
    void realShowEndsTheOffScreenShow();

private:
    // A dialog prepared as the pool prepares one, with its page loaded.
    void prepare(bool ready);
    KxFakeWebPage *page() const { return dialog->webViewContainer()->fakePage(); }

    std::unique_ptr<KPreloadFileShareDlg> dialog;
};

void TestPreloadFileShareDlg::init()
{
    dialog = std::make_unique<KPreloadFileShareDlg>(nullptr, KShareFileInfo());
}

void TestPreloadFileShareDlg::cleanup()
{
    dialog.reset();
}

// Brings the dialog to one of two states: page loaded but silent, or page loaded and reported. A
// failed check in here leaves only this helper, not the test that called it.
void TestPreloadFileShareDlg::prepare(bool ready)
{
    dialog->initWebViewContainer();
    dialog->setupBridge();
    QVERIFY(dialog->bridge());
    // A finished load alone does not make the dialog ready; the page has to send preloadStatus as
    // well.
    page()->finishLoad(true);
    if (ready) {
        page()->call(
            bridgeName, QStringLiteral("preloadStatus"), QJsonObject { { "isfinished", true } });
    }
    QCOMPARE(dialog->reloadIfNeeded(), ready);
}

void TestPreloadFileShareDlg::showBeforeReady_data()
{
    QTest::addColumn<bool>("prepared");
    QTest::newRow("no container, no bridge") << false;
    QTest::newRow("page still preloading") << true;
}

// A dialog that cannot show its page yet answers -1 and stays hidden. The page is looked at only
// in the prepared case, since the other row has no container to ask.
void TestPreloadFileShareDlg::showBeforeReady()
{
    QFETCH(bool, prepared);
    if (prepared)
        prepare(false);
    dialog->setFileInfo(sampleRecord(QStringLiteral("orvix")));
    QCOMPARE(dialog->showDlg(), -1);
    QVERIFY(!dialog->isVisible());
    if (prepared)
        QVERIFY(page()->events(showEvent).isEmpty());
}

void TestPreloadFileShareDlg::showAfterReadyHandsOverRecord()
{
    prepare(true);
    const int loads = page()->loadedUrls().size();
    const KShareFileInfo record = sampleRecord(QStringLiteral("fileRClick"));
    dialog->setFileInfo(record);
    dialog->updateFileInfo(record);

    QCOMPARE(dialog->showDlg(), 0);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->bridge()->currentFileInfo().fileId, record.fileId);
    QCOMPARE(dialog->bridge()->currentFileInfo().filePath, record.filePath);
    QCOMPARE(page()->events(showEvent).size(), 1);
    // The page is already there: nothing is loaded again.
    QCOMPARE(page()->loadedUrls().size(), loads);
}

void TestPreloadFileShareDlg::execOnlyOnFirstShow_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<bool>("firstRunsLoop");
    QTest::newRow("office host") << "orvix" << true;
    QTest::newRow("qualified office host") << "tabo:tab" << true;
    QTest::newRow("file manager") << "fileRClick" << false;
}

// Tells a nested loop from a plain show by when a zero timer fires, since a timer needs a running
// event loop. If showDlg() runs one, the timer fires while returned is still false; otherwise it
// waits for QTRY_VERIFY below, after returned was set. For "orvix" firedInsideShow is thus true at
// show 0 and false at show 1, for "fileRClick" false both times.
void TestPreloadFileShareDlg::execOnlyOnFirstShow()
{
    QFETCH(QString, appName);
    QFETCH(bool, firstRunsLoop);
    prepare(true);
    dialog->setFileInfo(sampleRecord(appName));

    for (int show = 0; show < 2; ++show) {
        bool returned = false;
        bool firedInsideShow = false;
        // Ends the use as the page would; inside a nested loop this is what lets showDlg return.
        QTimer::singleShot(0, this, [&] {
            firedInsideShow = !returned;
            page()->call(bridgeName, QStringLiteral("closeDlg"));
            dialog->hide();
        });
        QCOMPARE(dialog->showDlg(), 0);
        returned = true;
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(firedInsideShow, show == 0 && firstRunsLoop);
        // The pool hides it and the page reports ready again before the next use.
        page()->call(
            bridgeName, QStringLiteral("preloadStatus"), QJsonObject { { "isfinished", true } });
    }
}

// Hiding a QDialog normally ends its exec(), so a dialog hidden for a sub-dialog would return from
// showDlg() too early. setDlgVisible(false) must keep the modal run going; each later step notes
// whether showDlg() had already returned.
void TestPreloadFileShareDlg::officeFirstShowLastsAcrossASubDialog()
{
    prepare(true);
    dialog->setFileInfo(sampleRecord(QStringLiteral("orvix")));
    QStringList steps;
    bool returned = false;
    // Inside the modal run: hidden for a sub-dialog, shown again, then closed from the page.
    QTimer::singleShot(0, this, [&] {
        steps << QStringLiteral("hidden");
        dialog->setDlgVisible(false);
        QTimer::singleShot(50, this, [&] {
            steps << (returned ? QStringLiteral("back after return") : QStringLiteral("back"));
            dialog->setDlgVisible(true);
            QTimer::singleShot(50, this, [&] {
                steps << (returned ? QStringLiteral("closed after return")
                                   : QStringLiteral("closed"));
                page()->call(bridgeName, QStringLiteral("closeDlg"));
            });
        });
    });
    // Keeps a modal run that nothing ended from blocking the whole test program.
    QTimer::singleShot(5000, this, [&] {
        if (!returned)
            dialog->done(0);
    });
    QCOMPARE(dialog->showDlg(), 0);
    returned = true;
    QCOMPARE(steps, QStringList({ "hidden", "back", "closed" }));
}

void TestPreloadFileShareDlg::everyEndIsReportedOnce_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("page asks to close") << "page";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window closed") << "close";
    QTest::newRow("sub-dialog close road") << "closeShareDlg";
}

// The four roads enter at different places, yet each must yield exactly one sigCloseDlg, or one
// use would be reported as two. Escape arrives as a key-up message from the container, not as a Qt
// key event.
void TestPreloadFileShareDlg::everyEndIsReportedOnce()
{
    QFETCH(QString, road);
    prepare(true);
    dialog->setFileInfo(sampleRecord(QStringLiteral("fileRClick")));
    QSignalSpy ends(dialog.get(), &KPreloadFileShareDlg::sigCloseDlg);
    QCOMPARE(dialog->showDlg(), 0);

    if (road == QLatin1String("page"))
        page()->call(bridgeName, QStringLiteral("closeDlg"));
    else if (road == QLatin1String("escape"))
        emit dialog->webViewContainer()->chromeWidgetWinMessage(
            0, KitFigures::keyUpMessage, KitFigures::escapeKey, 0);
    else if (road == QLatin1String("close"))
        dialog->close();
    else
        dialog->onCloseShareDlg();
    QCoreApplication::processEvents();

    QCOMPARE(ends.count(), 1);
    // False because the page did not crash during this use; after a crash and reload the same
    // signal carries true.
    QCOMPARE(ends.first().first().toBool(), false);
    // A second end of the same use is no second report.
    dialog->close();
    QCOMPARE(ends.count(), 1);
}

// A crash costs the page the record it got by event, so the reload carries the record in its URL
// instead. The preload URL is checked first to have no query, so the values found later can only
// come from the reload.
void TestPreloadFileShareDlg::crashedPageReloadsFullPage()
{
    prepare(true);
    QVERIFY(!dialog->pageUrl().contains(QLatin1Char('?')));
    const KShareFileInfo record = sampleRecord(QStringLiteral("fileRClick"));
    dialog->setFileInfo(record);
    QSignalSpy ends(dialog.get(), &KPreloadFileShareDlg::sigCloseDlg);
    QCOMPARE(dialog->showDlg(), 0);

    page()->crashRenderProcess();
    const QUrlQuery query(page()->loadedUrls().last());
    QCOMPARE(query.queryItemValue(QStringLiteral("fileId")), record.fileId);
    // The name travels as Base64 of its UTF-8 bytes: "Budget.xlsx" becomes "QnVkZ2V0Lnhsc3g=".
    // Full decoding is asked for because the padding sign may be percent-encoded in the query.
    QCOMPARE(query.queryItemValue(QStringLiteral("fileName"), QUrl::FullyDecoded),
        QString::fromLatin1(record.fileName.toUtf8().toBase64()));
    QCOMPARE(query.queryItemValue(QStringLiteral("isSharedFile")), QStringLiteral("0"));
    QCOMPARE(query.queryItemValue(QStringLiteral("shareType")), record.sharePageType);

    page()->finishLoad(true);
    page()->call(bridgeName, QStringLiteral("closeDlg"));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.first().first().toBool(), true);
}

void TestPreloadFileShareDlg::readyDialogIsShownOffScreenOnce_data()
{
    QTest::addColumn<bool>("placed");
    QTest::newRow("never placed: still centred at its first show") << false;
    QTest::newRow("placed by its opener: back in its place") << true;
}

// The pre-show must leave opacity, flags, position and WA_Moved as they were. Qt centres a dialog
// at its show only while WA_Moved is unset, so a mark left by the off-screen move would keep a
// never placed dialog from being centred.
void TestPreloadFileShareDlg::readyDialogIsShownOffScreenOnce()
{
    QFETCH(bool, placed);
    const QPoint place(130, 70);
    if (placed)
        dialog->move(place);
    auto *shadow = dialog->findChild<KLiteShadowBorderToFramelessWindow *>();
    QVERIFY(shadow);
    prepare(true);

    // The off-screen show may start only once events run. From here to the next wait none are
    // processed, so it cannot end between the checks.
    QTRY_VERIFY(dialog->isShownOffScreen());
    QVERIFY(dialog->isVisible());
    QVERIFY(!DialogFixtures::isOnAScreen(dialog.get()));
    QCOMPARE(dialog->windowOpacity(), 0.0);
    // Its shadow waits beside it, outside every screen too.
    QVERIFY(!DialogFixtures::isOnAScreen(shadow));
    // Neither the page nor the dialog's first-show set-up take it for a show.
    QVERIFY(page()->events(showEvent).isEmpty());
    QVERIFY(dialog->objectName().isEmpty());

    QTRY_VERIFY(!dialog->isVisible());
    QVERIFY(!dialog->isShownOffScreen());
    QCOMPARE(dialog->testAttribute(Qt::WA_Moved), placed);
    if (placed)
        QCOMPARE(dialog->pos(), place);
    QCOMPARE(dialog->windowOpacity(), 1.0);
    QVERIFY(!dialog->windowFlags().testFlag(Qt::BypassWindowManagerHint));

    // A later report, as after a reload of the page, shows nothing again.
    page()->call(
        bridgeName, QStringLiteral("preloadStatus"), QJsonObject { { "isfinished", true } });
    QCoreApplication::processEvents();
    QVERIFY(!dialog->isVisible());
    QVERIFY(!dialog->isShownOffScreen());
}

// Takes the dialog in the middle of its pre-show. showDlg() has to end that state at once and
// bring back full opacity, an on-screen place and the shadow.
void TestPreloadFileShareDlg::realShowEndsTheOffScreenShow()
{
    prepare(true);
    QTRY_VERIFY(dialog->isShownOffScreen());
    dialog->setFileInfo(sampleRecord(QStringLiteral("fileRClick")));

    QCOMPARE(dialog->showDlg(), 0);
    QVERIFY(!dialog->isShownOffScreen());
    auto *shadow = dialog->findChild<KLiteShadowBorderToFramelessWindow *>();
    QVERIFY(shadow);
    QCOMPARE(page()->events(showEvent).size(), 1);
    QCOMPARE(dialog->objectName(), QStringLiteral("KPreloadFileShareDlg"));
    // Longer than an off-screen show lasts: its end must not hide the dialog shown since.
    QTest::qWait(500);
    QVERIFY(dialog->isVisible());
    QVERIFY(DialogFixtures::isOnAScreen(dialog.get()));
    QCOMPARE(dialog->windowOpacity(), 1.0);
    QVERIFY(shadow->isVisible());
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestPreloadFileShareDlg test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preloadfilesharedlg.moc"
