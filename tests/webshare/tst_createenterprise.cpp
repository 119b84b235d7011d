/*
 * Checks the chain of dialogs that leads from sharing a file to creating an enterprise and
 * entering it. The first cases test the page addresses and launch links of KEnterprisePageParams
 * directly, by table; the others show real dialogs on fake pages, call bridge methods as the page
 * would, and look at which dialogs are visible, how often they finished and which address was
 * opened. Peer, recorder and dialog list are renewed around each case by init() and cleanup(). The
 * launch token is different: it is stored once for the run, so a case that removes it has to put
 * it back.
 */
#include "webshare/kcreateenterprisedlg.h"
#include "webshare/kcreateenterprisesuccessdlg.h"
#include "webshare/kenterprisepageparams.h"
#include "webshare/knewfilesharedlg.h"
#include "support/dialogfixtures.h"
#include "support/fakenubopeer.h"
#include "support/urlopenrecorder.h"

#include "core/pageurls.h"
#include "hux/kcommonsettings.h"
#include "ui/kit/ktoast.h"
#include "win/hosthome.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

const QString bridgeName = QStringLiteral("clientAPI");
// One value serves three checks: it is stored in the settings, expected in the launch link and
// must not turn up in the log.
const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");

KShareFileInfo sampleRecord()
{
    KShareFileInfo record;
    record.fileName = QStringLiteral("Plan.docx");
    record.fileId = QStringLiteral("f-1");
    record.groupId = QStringLiteral("g-1");
    record.appName = QStringLiteral("marlo-host");
    return record;
}

// The page of a dialog that was just shown reports its load.
void loadPage(KShareCommonDlg *dialog)
{
    // Settling on both sides of the report lets the work left by showing the dialog finish first,
    // and the reactions to the load finish before the caller looks.
    DialogFixtures::settle();
    DialogFixtures::pageOf(dialog)->finishLoad(true);
    DialogFixtures::settle();
}

// The texts of the error toasts on screen.
QStringList errorToasts()
{
    QStringList texts;
    // A toast is a window of its own, so it is looked for among the top-level widgets and not
    // among a dialog's children.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *toast = qobject_cast<KToast *>(widget);
        // Toasts of other types are passed over, so the counts taken from this list stand for
        // errors alone.
        if (toast && toast->type() == 1)
            texts << toast->text();
    }
    return texts;
}

// The ids the launch link carries after "&ext=", or an empty object without it.
QJsonObject extOf(const QString &link)
{
    // The value starts five characters on, the length of "&ext=", and runs to the next "&" or the
    // end. Base64 text holds no "&", so the cut cannot fall inside it.
    const int start = link.indexOf(QLatin1String("&ext="));
    if (start < 0)
        return QJsonObject();
    const QString ext = link.mid(start + 5).section(QLatin1Char('&'), 0, 0);
    // Text that does not decode to JSON gives an empty object too, the same as a link without
    // "&ext="; a caller who must tell them apart has to look for the marker itself.
    return QJsonDocument::fromJson(QByteArray::fromBase64(ext.toLatin1())).object();
}

} // namespace

class TestCreateEnterprise : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageUrl_data();
    void pageUrl();
    void launchLink_data();
    void launchLink();
    void successEndsTheChain_data();
    void successEndsTheChain();
    void secondOpeningKeepsTheTitle();
    void shareDialogClosesOnce();
    void noLaunchTokenKeepsTheDialog_data();
    void noLaunchTokenKeepsTheDialog();

private:
    std::unique_ptr<FakeNuboPeer> peer;
    std::unique_ptr<UrlOpenRecorder> opened;
    // Guarded pointers: a dialog that is already gone reads as null here, and deleting null does
    // nothing.
    QList<QPointer<QDialog>> made;
};

void TestCreateEnterprise::initTestCase()
{
    hux::KCommonSettings common;
    common.setValue(QStringLiteral("EnterpriseLaunchToken"), token);
}

void TestCreateEnterprise::init()
{
    // Both stand ready before a case makes its first dialog, so requests and opened addresses are
    // caught from the start.
    peer = std::make_unique<FakeNuboPeer>();
    opened = std::make_unique<UrlOpenRecorder>();
}

void TestCreateEnterprise::cleanup()
{
    // The dialogs a case made; each owns the dialogs it opened.
    for (const QPointer<QDialog> &dialog : qAsConst(made))
        delete dialog.data();
    made.clear();
    // The dialogs are gone by now, so nothing they do while being destroyed finds the recorder or
    // the peer already taken away.
    opened.reset();
    peer.reset();
}

void TestCreateEnterprise::pageUrl_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("suffix");
    // Without parameters even the "?" is left out.
    QTest::newRow("empty") << QVariantMap() << "#/page_container";
    // A QVariantMap is sorted by key, so "a" leads although the row lists "b" first. In the value,
    // a blank becomes %20, "&" %26, "=" %3D and the accented letter its two UTF-8 bytes, %C3%A9,
    // while "~._-" stay as they are. The key "k y" keeps its blank.
    QTest::newRow("key order, values encoded, keys not")
        << QVariantMap { { "b", "x" }, { "a", "y z&=\u00e9~._-" }, { "k y", 3 } }
        << "?a=y%20z%26%3D%C3%A9~._-&b=x&k y=3#/page_container";
}

void TestCreateEnterprise::pageUrl()
{
    QFETCH(QVariantMap, params);
    QFETCH(QString, suffix);
    QCOMPARE(
        KEnterprisePageParams::pageUrl(params), sharePageUrl(SharePageCommonContainer) + suffix);
}

void TestCreateEnterprise::launchLink_data()
{
    QTest::addColumn<QString>("enterpriseId");
    QTest::addColumn<QString>("groupId");
    QTest::addColumn<QString>("ext");
    QTest::newRow("no enterprise") << ""
                                   << ""
                                   << "";
    // The enterprise id decides whether the link carries "&ext=" at all; a group id on its own is
    // dropped.
    QTest::newRow("a group alone is not enough") << ""
                                                 << "g-9"
                                                 << "";
    // An empty group is still written out, so a receiver finds both keys whenever there is an ext.
    QTest::newRow("enterprise") << "e-1"
                                << ""
                                << R"({"enterpriseId":"e-1","groupId":""})";
    QTest::newRow("both") << "e-1"
                          << "g-9"
                          << R"({"enterpriseId":"e-1","groupId":"g-9"})";
}

void TestCreateEnterprise::launchLink()
{
    QFETCH(QString, enterpriseId);
    QFETCH(QString, groupId);
    QFETCH(QString, ext);
    const QString link = KEnterprisePageParams::launchLink(enterpriseId, groupId);
    const QString command = QString::fromUtf8(QByteArray::fromBase64(
        link.section(QLatin1String("&cmd="), 1).section(QLatin1Char('&'), 0, 0).toLatin1()));
    QVERIFY(link.startsWith(QLatin1String("zeqnubo://type=zeqlaunch&cmd=")));
    QCOMPARE(
        command.section(QLatin1Char('?'), 0, 0), QStringLiteral("/velmar plugin://pageStartPage"));
    QCOMPARE(QByteArray::fromBase64(command.section(QLatin1Char('?'), 1).toLatin1()),
        QByteArray(R"({"action":"locateCloudCompany"})"));
    // The value must come without "=" padding; QByteArray::fromBase64 decodes it just as well
    // without.
    QVERIFY(!link.section(QLatin1String("&cmd="), 1).section(QLatin1Char('&'), 0, 0).contains('='));
    QVERIFY(link.contains(QStringLiteral("&token=") + token));
    // For the rows with an empty ext both sides are empty objects, which a broken value would also
    // give. The check for the "&ext=" marker after this one settles which it was.
    QCOMPARE(extOf(link), QJsonDocument::fromJson(ext.toUtf8()).object());
    QCOMPARE(link.contains(QLatin1String("&ext=")), !ext.isEmpty());
}

void TestCreateEnterprise::successEndsTheChain_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("ext");
    // The ids differ from the "e-1" that the success page was opened with, which shows that
    // entering takes them from the page's call.
    QTest::newRow("enter") << "enterEnterpriseEdition"
                           << R"({"enterpriseId":"e-2","groupId":"g-2"})"
                           << R"({"enterpriseId":"e-2","groupId":"g-2"})";
    // Closing the success page also enters, with the id it was given and no group.
    QTest::newRow("close") << "closeDlg"
                           << "{}"
                           << R"({"enterpriseId":"e-1","groupId":""})";
}

// Follows the chain to its end: the creation page reports success, the success dialog takes its
// place, and one call there must finish both dialogs and open exactly one link.
void TestCreateEnterprise::successEndsTheChain()
{
    QFETCH(QString, method);
    QFETCH(QString, args);
    QFETCH(QString, ext);
    auto *creation = new KCreateEnterpriseDlg(nullptr, sampleRecord());
    made << creation;
    creation->setParams({ { "title", "Create" } });
    creation->showDlg();
    loadPage(creation);
    QCOMPARE(creation->windowTitle(), QStringLiteral("Create"));
    QSignalSpy creationFinished(creation, &QDialog::finished);
    // A known position makes the success dialog's place predictable: same top edge, centred on the
    // creation dialog. With widths of 600 and 400, say, its left edge would be 300 + 300 - 200 =
    // 400.
    creation->move(300, 200);

    DialogFixtures::pageOf(creation)->call(bridgeName, QStringLiteral("createEnterpriseSuccess"),
        QJsonObject { { "enterpriseId", "e-1" }, { "title", "Created" } });
    // Read straight after the call, without waiting, so the dialog has to be made while the call
    // runs.
    KCreateEnterpriseSuccessDlg *success = creation->successDialog();
    QVERIFY(success);
    loadPage(success);
    // The creation dialog is just hidden at this point; it finishes together with the success
    // dialog further down.
    QVERIFY(!creation->isVisible());
    QVERIFY(success->isVisible());
    QCOMPARE(success->objectName(), QStringLiteral("KCreateEnterpriseSuccessDlg"));
    QCOMPARE(success->windowTitle(), QStringLiteral("Created"));
    QCOMPARE(
        success->pos(), QPoint(300 + creation->width() / 2 - success->sizeHint().width() / 2, 200));
    // The arguments of the success call travel on as page parameters, in key order: enterpriseId
    // before title.
    QCOMPARE(success->webViewContainer()->loadedUrl(),
        pageAddress(sharePageUrl(SharePageCommonContainer)
            + "?enterpriseId=e-1&title=Created#/page_container"));
    QSignalSpy successFinished(success, &QDialog::finished);

    DialogFixtures::pageOf(success)->call(
        bridgeName, method, QJsonDocument::fromJson(args.toUtf8()).object());
    QCOMPARE(successFinished.size(), 1);
    QCOMPARE(creationFinished.size(), 1);
    // Code 1 is QDialog::Accepted, so whoever opened the creation dialog sees a completed creation
    // and not a cancelled one.
    QCOMPARE(creationFinished.first().first().toInt(), 1);
    QCOMPARE(opened->opened().size(), 1);
    // The launch link's authority is no host name, so it opens in its four-slash form.
    const QString link
        = opened->opened().first().replace(QLatin1String(":////"), QLatin1String("://"));
    QVERIFY2(link.startsWith(QLatin1String("zeqnubo://type=zeqlaunch&cmd=")), qPrintable(link));
    QCOMPARE(extOf(link), QJsonDocument::fromJson(ext.toUtf8()).object());
    // The link also names the dialog it was launched from, by the object name checked above.
    QVERIFY(link.contains(QLatin1String("KCreateEnterpriseSuccessDlg")));
    QFile log(win::hostHomeFile(QStringLiteral("logs/marlo-host.log")));
    // Without a log file there is nothing to search, so the check is passed over and does not fail
    // the case.
    if (log.open(QIODevice::ReadOnly))
        QVERIFY(!log.readAll().contains(token.toLatin1()));
}

// The window title stays as the first opening set it, while the page address follows the newest
// parameters.
void TestCreateEnterprise::secondOpeningKeepsTheTitle()
{
    auto *creation = new KCreateEnterpriseDlg(nullptr, sampleRecord());
    made << creation;
    creation->setParams({ { "title", "First" } });
    creation->showDlg();
    loadPage(creation);
    // Hides the dialog without finishing it, so that the same object can be shown a second time.
    creation->setDlgVisible(false);
    creation->setParams({ { "title", "Second" } });
    creation->showDlg();
    DialogFixtures::settle();
    QCOMPARE(creation->windowTitle(), QStringLiteral("First"));
    QCOMPARE(creation->pageUrl(),
        sharePageUrl(SharePageCommonContainer) + "?title=Second#/page_container");
}

// Runs the chain from the share dialog: over to the creation dialog, back, over again, and through
// to the success dialog. However long the chain, the share dialog must finish once and send one
// metadata update.
void TestCreateEnterprise::shareDialogClosesOnce()
{
    auto *share = new KNewFileShareDlg(nullptr, sampleRecord());
    made << share;
    share->showDlg();
    loadPage(share);
    QSignalSpy shareFinished(share, &QDialog::finished);
    QSignalSpy shareClosed(share, &KShareCommonDlg::sigCloseShareDialog);

    DialogFixtures::pageOf(share)->call(
        bridgeName, QStringLiteral("createEnterprise"), QJsonObject { { "title", "New" } });
    // The dialog may appear after the call has returned, hence the polling. The case has no
    // pointer to it, so it is found by its object name.
    QTRY_COMPARE(
        DialogFixtures::topLevelDialogsNamed(QStringLiteral("KCreateEnterpriseDlg")).size(), 1);
    KShareCommonDlg *creation
        = DialogFixtures::topLevelDialogsNamed(QStringLiteral("KCreateEnterpriseDlg")).first();
    loadPage(creation);
    QVERIFY(!share->isVisible());

    // Back to the share page, and a second opening reuses the dialog.
    DialogFixtures::pageOf(creation)->call(bridgeName, QStringLiteral("backToLastDlg"));
    QVERIFY(share->isVisible());
    DialogFixtures::pageOf(share)->call(
        bridgeName, QStringLiteral("createEnterprise"), QJsonObject { { "title", "New" } });
    // This is the pointer from the first opening; its being visible again, with the count still at
    // one, shows that no second dialog was made.
    QTRY_VERIFY(creation->isVisible());
    QCOMPARE(
        DialogFixtures::topLevelDialogsNamed(QStringLiteral("KCreateEnterpriseDlg")).size(), 1);

    DialogFixtures::pageOf(creation)->call(bridgeName, QStringLiteral("createEnterpriseSuccess"),
        QJsonObject { { "enterpriseId", "e-7" } });
    QTRY_COMPARE(
        DialogFixtures::topLevelDialogsNamed(QStringLiteral("KCreateEnterpriseSuccessDlg")).size(),
        1);
    KShareCommonDlg *success
        = DialogFixtures::topLevelDialogsNamed(QStringLiteral("KCreateEnterpriseSuccessDlg"))
              .first();
    loadPage(success);
    DialogFixtures::pageOf(success)->call(bridgeName, QStringLiteral("enterEnterpriseEdition"),
        QJsonObject { { "enterpriseId", "e-7" } });

    QTRY_COMPARE(shareFinished.size(), 1);
    // Asks the peer afresh at each poll; a number stored once would never change under
    // QTRY_COMPARE.
    const auto metadataUpdates
        = [this] { return peer->requestsOf(QStringLiteral("updataFileMetadata")).size(); };
    QTRY_COMPARE(metadataUpdates(), 1);
    // A second close or update could arrive after the first, so both counts are taken again once
    // pending work is done.
    DialogFixtures::settle();
    QCOMPARE(metadataUpdates(), 1);
    QCOMPARE(shareFinished.size(), 1);
    QCOMPARE(opened->opened().size(), 1);
    QVERIFY(!creation->isVisible());
    QVERIFY(!success->isVisible());
}

void TestCreateEnterprise::noLaunchTokenKeepsTheDialog_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("closes");
    // Entering stays on the page so that the user reads why; closing still closes.
    QTest::newRow("enter") << "enterEnterpriseEdition" << false;
    QTest::newRow("close") << "closeDlg" << true;
}

void TestCreateEnterprise::noLaunchTokenKeepsTheDialog()
{
    QFETCH(QString, method);
    QFETCH(bool, closes);
    hux::KCommonSettings common;
    // Removed and synced before the dialogs exist, so that they find no token when they look for
    // it.
    common.remove(QStringLiteral("EnterpriseLaunchToken"));
    common.sync();
    auto *creation = new KCreateEnterpriseDlg(nullptr, sampleRecord());
    made << creation;
    creation->setParams({ { "title", "Create" } });
    creation->showDlg();
    loadPage(creation);
    QSignalSpy creationFinished(creation, &QDialog::finished);
    DialogFixtures::pageOf(creation)->call(bridgeName, QStringLiteral("createEnterpriseSuccess"),
        QJsonObject { { "enterpriseId", "e-3" } });
    KCreateEnterpriseSuccessDlg *success = creation->successDialog();
    QVERIFY(success);
    loadPage(success);
    QSignalSpy successFinished(success, &QDialog::finished);

    DialogFixtures::pageOf(success)->call(
        bridgeName, method, QJsonObject { { "enterpriseId", "e-3" } });
    DialogFixtures::settle();
    // The token goes back before the first check, because a failing check leaves the function at
    // once and would let later cases run without it.
    common.setValue(QStringLiteral("EnterpriseLaunchToken"), token);
    common.sync();

    QVERIFY(opened->opened().isEmpty());
    QCOMPARE(errorToasts().size(), 1);
    QVERIFY2(errorToasts().first().contains(QLatin1String("launch token")),
        qPrintable(errorToasts().first()));
    // The two dialogs go together: closing finishes both, a refused entry finishes neither.
    QCOMPARE(successFinished.size(), closes ? 1 : 0);
    QCOMPARE(creationFinished.size(), closes ? 1 : 0);
    QCOMPARE(success->isVisible(), !closes);
    // A toast left on screen would be counted by errorToasts() in the next row. The loop may
    // delete as it goes, since topLevelWidgets() returns a list of its own.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<KToast *>(widget))
            delete widget;
    }
}

QTEST_MAIN(TestCreateEnterprise)
#include "tst_createenterprise.moc"
