/*
 * Drives KNewFileShareDlg from outside and checks what leaves it: the page address and page
 * events, telemetry, requests to the cloud peer, window operations and the finish code. The page
 * is a fake whose load the case ends by hand, and the peer records requests and sends only the
 * replies a case tells it to. init() and cleanup() give each case a new peer and collector and
 * empty the static records, so the counts start from zero. Cases that need a loaded page start
 * with makeDialog(); those that watch loading or closing build the dialog themselves.
 * startCloudLocate() plays the chain of cloud information, subscription and download request, and
 * leaves the last one for the case to answer.
 */
#include "ui/kit/kitfigures.h"
#include "webshare/knewfilesharedlg.h"
#include "webshare/marlojshandler.h"
#include "support/dialogfixtures.h"
#include "support/fakenubopeer.h"

#include "core/ksharefileinfo.h"
#include "ipc/knuboipcclient.h"
#include "nuboipc/nuboipc.h"
#include "core/pageurls.h"
#include "hux/huxsafe.h"
#include "win/hosthome.h"
#include "win/windowops.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWidget>
#include <QtTest>

#include <memory>

#include "nubo_types.h"

namespace {

// The page calls the dialog under this name; pageAndSize() checks that it is the one bridge
// registered.
const QString bridgeName = QStringLiteral("clientAPI");
// Carries the outcome of openFileLocation as resultCode and errorTips. In these cases 0 means
// located, 1 nothing to locate, -1 a chain that broke off, and any other number is the download's
// own error code.
const QString locateEvent = QStringLiteral("event.newFileShare.notifyOpenFileLocationFinished");

// A fresh copy for each call, so a case can change fields freely. Cases count on its cloud id
// being f-1, and on its host not being an office application, since showDlg() would otherwise not
// return until the dialog ends.
KShareFileInfo sampleRecord()
{
    return DialogFixtures::planDocument(QStringLiteral("marlo-host"));
}

// The transfer notification of one item, as the cloud process sends it.
QMap<QString, QString> transferNotification(const QString &type, const QJsonObject &item)
{
    // The item is wrapped in an array of one: an item {"taskID":"t-7"} becomes
    // {"fileInfo":[{"taskID":"t-7"}]} before it is encoded.
    const QJsonObject data { { QStringLiteral("fileInfo"), QJsonArray { item } } };
    return { { QStringLiteral("type"), type },
        { QStringLiteral("data"),
            QString::fromLatin1(QJsonDocument(data).toJson(QJsonDocument::Compact).toBase64()) } };
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and "_data", and runs
// init() and cleanup() around every row, so rows share no dialog and no peer.
class TestNewFileShareDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageAndSize_data();
    void pageAndSize();
    void loadTelemetry();
    void loadFailureTelemetry();
    void closeFromPage_data();
    void closeFromPage();
    void escapeSendsNoCloseTelemetry();
    void locateLocalFile_data();
    void locateLocalFile();
    void locateWithoutIds();
    void locateThroughDownload_data();
    void locateThroughDownload();
    void subscriptionRefused();
    void locateEndsWithoutReplies_data();
    void locateEndsWithoutReplies();
    void foreignCloudInfoIgnored();
    void transferEventsRelayed_data();
    void transferEventsRelayed();
    void transferEndReachesPage();
    void subDialogTakesItsPlace_data();
    void subDialogTakesItsPlace();
    void subDialogEndEndsDialog();
    void officeHostShowLastsUntilTheEnd();

private:
    // With the default QSize(), whose sides are -1 and which is therefore invalid, neither the
    // size nor the shared flag is set. The record must be one whose showDlg() returns at once.
    KNewFileShareDlg *makeDialog(const KShareFileInfo &record, const QSize &size = QSize());
    // Needs a dialog in the field below. The result can be null early in a show, which is why the
    // modal case tests it before use.
    KxFakeWebPage *page() const { return dialog->webViewContainer()->fakePage(); }
    // Outcomes told to the page so far, oldest first. An empty list means that the chain is still
    // running or was never started.
    QList<QJsonObject> locateResults() const;
    // Runs the page's openFileLocation up to the download request.
    void startCloudLocate();

    std::unique_ptr<FakeNuboPeer> peer;
    std::unique_ptr<KDcInfoC> collector;
    // Owned here without a smart pointer. A case that builds its own dialog must store it in this
    // field, or page() and cleanup() do not find it.
    KNewFileShareDlg *dialog = nullptr;
    // Lives as long as the test object, so a file made in one row is still there in the next; the
    // folder goes away with the object.
    QTemporaryDir files;
};

// Saves a logged-in user before any dialog exists. If a check fails here, Qt Test runs none of the
// cases.
void TestNewFileShareDlg::initTestCase()
{
    KNuboIpcLoginCache login;
    login.userId = QStringLiteral("u-1");
    login.isLogined = true;
    QVERIFY(saveLoginCache(login));
    QVERIFY(files.isValid());
}

void TestNewFileShareDlg::init()
{
    // cleanup() has already emptied the pointer, so two peers never exist at once; assigning over
    // a live one would build the new peer before destroying the old.
    peer = std::make_unique<FakeNuboPeer>();
    // Each case begins with a cloud that answers: a time-out in the case before is forgotten.
    QVERIFY(peer->answersAgain());
    collector = std::make_unique<KDcInfoC>();
    // These three records are static and outlive a case. Without clearing them, checks for exactly
    // one event or for no explored path would count leftovers.
    KDcInfoC::clearPostedEvents();
    hux::ksafe::clearExploredPaths();
    win::clearRecordedWindowOps();
}

void TestNewFileShareDlg::cleanup()
{
    // The dialog goes first, while the collector and the peer still exist to take whatever its end
    // sends. This also runs after a failed check, which leaves a case early, and deleting null is
    // harmless for a case that built no dialog.
    delete dialog;
    dialog = nullptr;
    collector.reset();
    peer.reset();
}

// Returns with the page loaded and the load's telemetry already posted, so later counts should be
// taken from a cleared or remembered state.
KNewFileShareDlg *TestNewFileShareDlg::makeDialog(const KShareFileInfo &record, const QSize &size)
{
    dialog = new KNewFileShareDlg(nullptr, record);
    // As the opener does it.
    if (size.isValid()) {
        dialog->setDlgSize(size);
        dialog->setIsSharedFile(true);
    }
    dialog->showDlg();
    // Work queued by the show runs here before page() is used; the second settling lets the
    // effects of the finished load arrive.
    DialogFixtures::settle();
    page()->finishLoad(true);
    DialogFixtures::settle();
    return dialog;
}

QList<QJsonObject> TestNewFileShareDlg::locateResults() const
{
    QList<QJsonObject> results;
    // A payload that is not an object still counts, as an empty object, so an odd event shows up
    // as a wrong size or value and is not lost.
    for (const QJsonValue &value : page()->events(locateEvent))
        results.append(value.toObject());
    return results;
}

void TestNewFileShareDlg::pageAndSize_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSize>("openerSize");
    QTest::addColumn<QString>("sharedFlag");
    // An invalid size in this column means that the row does not check the dialog's size after the
    // load.
    QTest::addColumn<QSize>("fixedSize");

    QTest::newRow("no size from the opener") << "Plan 2024.docx" << QSize() << "0" << QSize();
    // The shared flag is "1" here because makeDialog() sets the flag together with the size, as
    // one act of the opener.
    QTest::newRow("size from the opener")
        << "Plan 2024.docx" << QSize(540, 540) << "1" << KLiteStyle::dpiScaledSize(540, 540);
    // Base64 of these UTF-8 bytes holds "+" and "/" and ends in "=".
    QTest::newRow("non-ASCII name")
        << QString::fromUtf8("\xe6\x8a\xa5\xe5\x91\x8a\xef\xbc\x9f.docx") << QSize() << "0"
        << QSize();
}

void TestNewFileShareDlg::pageAndSize()
{
    QFETCH(QString, fileName);
    QFETCH(QSize, openerSize);
    QFETCH(QString, sharedFlag);
    QFETCH(QSize, fixedSize);

    KShareFileInfo record = sampleRecord();
    record.fileName = fileName;
    makeDialog(record, openerSize);

    // Percent-encoded after base64, so that its "+", "/" and "=" reach the page unchanged.
    const QString base64Name = QString::fromLatin1(
        QUrl::toPercentEncoding(QString::fromLatin1(fileName.toUtf8().toBase64())));
    // "Plan 2024.docx" becomes "UGxhbiAyMDI0LmRvY3g=" and then "UGxhbiAyMDI0LmRvY3g%3D". Both
    // values go into one arg() call because that replaces in a single pass; with two chained
    // calls, a "%2B" or "%2F" from the encoded name would be taken for the place marker %2.
    const QString expected = sharePageUrl(SharePageMain)
        + QStringLiteral("?fileId=f-1&fileName=%1&isSharedFile=%2&shareType=share")
              .arg(base64Name, sharedFlag);
    QCOMPARE(dialog->pageUrl(), expected);
    // value(0) gives an empty address when nothing was loaded, so the comparison fails with a
    // message where first() would stop the program.
    QCOMPARE(page()->loadedUrls().value(0), pageAddress(expected));

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Orvix document sharing"));
    QCOMPARE(dialog->objectName(), QStringLiteral("KNewFileShareDlg"));
    QVERIFY(dialog->testAttribute(Qt::WA_StyledBackground));
    QVERIFY(!dialog->isModal());
    // The hint is the same in all rows, whether or not the opener gave a size.
    QCOMPARE(dialog->sizeHint(), KLiteStyle::dpiScaledSize(540, 540));
    if (fixedSize.isValid())
        QCOMPARE(dialog->size(), fixedSize);
    QCOMPARE(page()->bridgeNames(), QStringList { bridgeName });

    // The page's size request reaches the dialog through the bridge.
    page()->call(bridgeName, QStringLiteral("setDlgSize"),
        QJsonObject { { "width", 600 }, { "height", 480 } });
    // Polls with the event loop running, so the check holds whether the request resizes the dialog
    // at once or a little later.
    QTRY_COMPARE(dialog->size(), KLiteStyle::dpiScaledSize(600, 480));
}

// Builds the dialog without makeDialog(), because the open event has to be seen before the page
// finishes loading.
void TestNewFileShareDlg::loadTelemetry()
{
    dialog = new KNewFileShareDlg(nullptr, sampleRecord());
    dialog->showDlg();
    DialogFixtures::settle();

    // Already posted while the page is still loading: the event reports the show, not the load.
    const QList<KDcInfoC::Event> opened
        = DialogFixtures::eventsNamed(QStringLiteral("cloud_sharekweb_open"));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().fields.value("action"), QStringLiteral("show"));
    QCOMPARE(opened.first().fields.value("load_version"), QStringLiteral("1"));

    page()->finishLoad(true);
    DialogFixtures::settle();
    const QList<KDcInfoC::Event> stages
        = DialogFixtures::eventsNamed(QStringLiteral("cloud_sharekweb_popupprocess"));
    // A good load reports two stages in a fixed order, the engine's first and the page's second.
    QCOMPARE(stages.size(), 2);
    QCOMPARE(stages.at(0).fields.value("process"), QStringLiteral("cef_load"));
    QCOMPARE(stages.at(1).fields.value("process"), QStringLiteral("local_load"));
    for (const KDcInfoC::Event &stage : stages) {
        QCOMPARE(stage.fields.value("result"), QStringLiteral("success"));
        QCOMPARE(stage.fields.value("error"), QString());
        QCOMPARE(stage.fields.value("load_version"), QStringLiteral("1"));
        // The time varies from run to run, so the only demand is that the field parses as a whole
        // number; an empty or missing field leaves this false.
        bool number = false;
        stage.fields.value("loadtime").toLongLong(&number);
        QVERIFY(number);
        QCOMPARE(stage.probability, 1);
        QVERIFY(stage.flag);
    }

    // The crash is reported under the same event name as the load stages, so those must go or
    // first() would return one of them.
    KDcInfoC::clearPostedEvents();
    page()->crashRenderProcess(KxWebViewRenderProcessKilled);
    DialogFixtures::settle();
    const QList<KDcInfoC::Event> crash
        = DialogFixtures::eventsNamed(QStringLiteral("cloud_sharekweb_popupprocess"));
    // Only the first report is pinned down; further ones after a crash are allowed.
    QVERIFY(!crash.isEmpty());
    QCOMPARE(crash.first().fields.value("process"), QStringLiteral("cef_abnoraml"));
    QCOMPARE(crash.first().fields.value("result"), QStringLiteral("fail"));
    QCOMPARE(crash.first().fields.value("error"), QStringLiteral("cef render fail with code:3"));
}

// A failed load also gives two reports, but both are of the local_load stage and no cef_load
// comes, unlike the good load in loadTelemetry().
void TestNewFileShareDlg::loadFailureTelemetry()
{
    dialog = new KNewFileShareDlg(nullptr, sampleRecord());
    dialog->showDlg();
    DialogFixtures::settle();
    KDcInfoC::clearPostedEvents();
    page()->finishLoad(false, QStringLiteral("net::ERR_FILE_NOT_FOUND"), -6);
    DialogFixtures::settle();

    const QList<KDcInfoC::Event> stages
        = DialogFixtures::eventsNamed(QStringLiteral("cloud_sharekweb_popupprocess"));
    QCOMPARE(stages.size(), 2);
    // The error report comes first, with the engine's text.
    QCOMPARE(stages.at(0).fields.value("error"), QStringLiteral("net::ERR_FILE_NOT_FOUND"));
    // The finished load carries the dialog's own wording of the failure.
    QVERIFY(!dialog->errorMsg().isEmpty());
    // Compared with errorMsg() and not with a fixed text, so the wording may change as long as
    // telemetry and dialog agree and it is not empty.
    QCOMPARE(stages.at(1).fields.value("error"), dialog->errorMsg());
    for (const KDcInfoC::Event &stage : stages) {
        QCOMPARE(stage.fields.value("process"), QStringLiteral("local_load"));
        QCOMPARE(stage.fields.value("result"), QStringLiteral("fail"));
    }

    page()->call(bridgeName, QStringLiteral("closeDlg"));
    DialogFixtures::settle();
    const QList<KDcInfoC::Event> closed
        = DialogFixtures::eventsNamed(QStringLiteral("cloud_sharekweb_close"));
    QCOMPARE(closed.size(), 1);
    // The close event names the state the load had reached. A failed load counts as ended, so no
    // leavetime is sent.
    QCOMPARE(closed.first().fields.value("process"), QStringLiteral("local_failed"));
    QVERIFY(!closed.first().fields.contains("leavetime"));
}

void TestNewFileShareDlg::closeFromPage_data()
{
    QTest::addColumn<bool>("pageLoaded");
    QTest::addColumn<QString>("fileId");
    QTest::addColumn<QString>("process");
    // Whether the close event carries leavetime: in these rows it does only when the user leaves
    // before the load has ended.
    QTest::addColumn<bool>("leaveTime");

    QTest::newRow("loaded page") << true << "f-1"
                                 << "local_loaded" << false;
    QTest::newRow("page still loading") << false << "f-1"
                                        << "local_loading" << true;
    // Without a cloud id the close and its telemetry stay the same, but no metadata update may be
    // sent.
    QTest::newRow("no cloud id") << true << ""
                                 << "local_loaded" << false;
}

void TestNewFileShareDlg::closeFromPage()
{
    QFETCH(bool, pageLoaded);
    QFETCH(QString, fileId);
    QFETCH(QString, process);
    QFETCH(bool, leaveTime);

    KShareFileInfo record = sampleRecord();
    record.fileId = fileId;
    dialog = new KNewFileShareDlg(nullptr, record);
    // Attached before the show, so no end of the dialog can slip past the count.
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->showDlg();
    DialogFixtures::settle();
    if (pageLoaded) {
        page()->finishLoad(true);
        DialogFixtures::settle();
        page()->call(bridgeName, QStringLiteral("closeDlg"));
    } else {
        // A page still loading reaches no bridge; the close request comes as the bridge's signal.
        auto *bridge = dialog->findChild<MarloJsHandler *>();
        QVERIFY(bridge);
        emit bridge->sigCloseShareDlg();
    }
    QTRY_COMPARE(finished.size(), 1);
    // A close asked for by the page ends the dialog with 1; Escape ends it with 0, see
    // escapeSendsNoCloseTelemetry().
    QCOMPARE(finished.first().first().toInt(), 1);
    QCOMPARE(dialog->result(), 1);

    const QList<KDcInfoC::Event> closed
        = DialogFixtures::eventsNamed(QStringLiteral("cloud_sharekweb_close"));
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().fields.value("process"), process);
    QCOMPARE(closed.first().fields.contains("leavetime"), leaveTime);

    // Gives a request time to arrive. Without this wait, the row that expects none would pass
    // before one could show up.
    DialogFixtures::settle();
    const QList<FakeNuboPeer::Request> updates
        = peer->requestsOf(QStringLiteral("updataFileMetadata"));
    QCOMPARE(updates.size(), fileId.isEmpty() ? 0 : 1);
    if (!fileId.isEmpty()) {
        const auto arg = peer->decode<orvix::nubo::NuboIpcArg>(updates.first());
        QCOMPARE(arg.nameSpace, std::string());
        QCOMPARE(arg.argMap.size(), size_t(1));
        QCOMPARE(QString::fromStdString(arg.argMap.at("fileId")), fileId);
        // No reply slot is named: the dialog is ending and does not wait for an answer.
        QVERIFY(updates.first().replySlot.isEmpty());
    }
}

void TestNewFileShareDlg::escapeSendsNoCloseTelemetry()
{
    makeDialog(sampleRecord());
    QSignalSpy finished(dialog, &QDialog::finished);
    // The key comes as a native message from the web view container, not as a Qt key event of the
    // dialog. It is the key's release that closes.
    emit dialog->webViewContainer()->chromeWidgetWinMessage(
        0, KitFigures::keyUpMessage, KitFigures::escapeKey, 0);
    // Compared without waiting, so the dialog has to end inside the signal itself.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), 0);
    DialogFixtures::settle();
    // Escape skips the page's close path altogether: neither the close event nor the metadata
    // update may appear, though the record has a cloud id.
    QVERIFY(DialogFixtures::eventsNamed(QStringLiteral("cloud_sharekweb_close")).isEmpty());
    QVERIFY(peer->requestsOf(QStringLiteral("updataFileMetadata")).isEmpty());
}

void TestNewFileShareDlg::locateLocalFile_data()
{
    QTest::addColumn<bool>("windowTitleMatches");
    QTest::newRow("folder opened") << false;
    QTest::newRow("host window brought to the front") << true;
}

// A file that exists on this machine is located without the cloud. The two rows differ only in the
// title stored in the record, which decides between the host's window and the folder.
void TestNewFileShareDlg::locateLocalFile()
{
    QFETCH(bool, windowTitleMatches);

    const QString path = files.filePath(QStringLiteral("local.docx"));
    QFile file(path);
    // An empty file is enough, since only its existence counts.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Never shown; winId() below creates the native window that the dialog has to find.
    QWidget hostWindow;
    hostWindow.setWindowTitle(QStringLiteral("local.docx - Writer"));
    KShareFileInfo record = sampleRecord();
    record.filePath = path;
    const QString title = windowTitleMatches ? hostWindow.windowTitle() : QStringLiteral("other");
    // The handle travels as decimal text. A JSON number is a double here and holds whole numbers
    // exactly only up to 2 to the power of 53, while a handle is taken as 64 bits.
    record.extData = QString::fromUtf8(
        QJsonDocument(QJsonObject { { "title", title },
                          { "hwnd", QString::number(quint64(hostWindow.winId())) } })
            .toJson(QJsonDocument::Compact));
    makeDialog(record);
    // Drops the requests sent while the dialog was built, so the checks below see only what
    // openFileLocation causes.
    peer->clear();

    page()->call(bridgeName, QStringLiteral("openFileLocation"),
        QJsonObject { { "fileId", "f-1" }, { "groupId", "g-1" } });
    QTRY_COMPARE(locateResults().size(), 1);
    QCOMPARE(locateResults().first(), (QJsonObject { { "resultCode", 0 }, { "errorTips", "" } }));
    // The result is already in; this lets a stray cloud request arrive before the two checks that
    // there is none.
    DialogFixtures::settle();
    QVERIFY(peer->requestsOf(QStringLiteral("getCloudFileInfo")).isEmpty());
    QVERIFY(peer->requestsOf(QStringLiteral("openCloudDisk")).isEmpty());

    const QList<hux::ksafe::ExploreRecord> explored = hux::ksafe::exploredPaths();
    bool switched = false;
    // Both the operation and the window must match, and one match is enough; other recorded
    // operations do not matter.
    for (const win::WindowOpRecord &op : win::recordedWindowOps())
        switched |= op.op == QLatin1String("switchToThisWindow") && op.window == hostWindow.winId();
    QCOMPARE(switched, windowTitleMatches);
    if (windowTitleMatches) {
        QVERIFY(explored.isEmpty());
    } else {
        QCOMPARE(explored.size(), 1);
        // The recorded path is the containing folder in native separators, with select set, and
        // not the path of the file.
        QCOMPARE(explored.first().path, QDir::toNativeSeparators(files.path()));
        QVERIFY(explored.first().select);
    }
}

void TestNewFileShareDlg::locateWithoutIds()
{
    // Neither a cloud id nor a local file: there is nothing to locate.
    KShareFileInfo record = sampleRecord();
    record.fileId.clear();
    record.groupId.clear();
    // The folder exists but no case creates this file, so the local way fails as well.
    record.filePath = files.filePath(QStringLiteral("missing.docx"));
    makeDialog(record);
    peer->clear();
    page()->call(bridgeName, QStringLiteral("openFileLocation"), QJsonObject {});
    QTRY_COMPARE(locateResults().size(), 1);
    // The code is 1, apart from the -1 of a chain that was started and broke off.
    QCOMPARE(locateResults().first().value("resultCode").toInt(), 1);
    QVERIFY(peer->requestsOf(QStringLiteral("getCloudFileInfo")).isEmpty());
    QVERIFY(hux::ksafe::exploredPaths().isEmpty());
}

// Each reply here releases the dialog's next request, so the order is fixed: cloud information,
// subscription, download. On return the download request waits unanswered.
void TestNewFileShareDlg::startCloudLocate()
{
    makeDialog(sampleRecord());
    peer->clear();
    page()->call(bridgeName, QStringLiteral("openFileLocation"),
        QJsonObject { { "fileId", "f-1" }, { "groupId", "g-1" } });
    QVERIFY(peer->waitForMethod(QStringLiteral("getCloudFileInfo")));
    const FakeNuboPeer::Request info = peer->requestsOf(QStringLiteral("getCloudFileInfo")).first();
    const auto arg = peer->decode<orvix::nubo::GetCloudFileInfoArg>(info);
    QCOMPARE(arg.fileId, std::string("f-1"));
    QCOMPARE(arg.groudId, std::string("g-1"));
    GetCloudFileInfoResult result;
    // The reply must repeat the ids that were asked for; another document's ids end the chain, as
    // foreignCloudInfoIgnored() shows.
    result.fileId = "f-1";
    result.groupId = "g-1";
    peer->reply(info, true, result);

    QVERIFY(peer->waitForMethod(QStringLiteral("subscribeTransNotify")));
    NuboIpcResult subscribed;
    // Code 0 lets the chain go on to the download. subscriptionRefused() sends 3 and the chain
    // ends there.
    subscribed.code = 0;
    peer->reply(peer->requestsOf(QStringLiteral("subscribeTransNotify")).first(), true, subscribed);
    QVERIFY(peer->waitForMethod(QStringLiteral("startFileDownTask")));
    const FakeNuboPeer::Request down
        = peer->requestsOf(QStringLiteral("startFileDownTask")).first();
    QCOMPARE(down.replySlot, QStringLiteral("onFileDownTaskFinished"));
}

void TestNewFileShareDlg::locateThroughDownload_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<QString>("useCacheItem");
    // -100: no page event yet.
    QTest::addColumn<int>("resultCode");
    QTest::addColumn<bool>("cloudDiskOpened");

    // When the request itself fails, no fields are read and the page gets -1.
    QTest::newRow("request failed") << false << ""
                                    << "" << -1 << false;
    // An error code in the answer is passed to the page as a number: "13" becomes 13.
    QTest::newRow("error code") << true << "13"
                                << "" << 13 << false;
    QTest::newRow("cached copy") << true << "0"
                                 << "1" << 0 << true;
    // A missing error_code counts as success, and "true" means the same as "1".
    QTest::newRow("cached copy, no code") << true << ""
                                          << "true" << 0 << true;
    // Without a cached copy the answer only says that the download has begun. The page hears the
    // result when the transfer ends, see transferEndReachesPage().
    QTest::newRow("download runs") << true << "0"
                                   << "false" << -100 << false;
    QTest::newRow("download runs, zero text") << true << "0"
                                              << "0" << -100 << false;
}

void TestNewFileShareDlg::locateThroughDownload()
{
    QFETCH(bool, ok);
    QFETCH(QString, errorCode);
    QFETCH(QString, useCacheItem);
    QFETCH(int, resultCode);
    QFETCH(bool, cloudDiskOpened);

    startCloudLocate();
    QMap<QString, QString> values;
    // An empty column leaves the key out of the answer, which is a different case from sending it
    // with an empty value.
    if (!errorCode.isEmpty())
        values.insert(QStringLiteral("error_code"), errorCode);
    if (!useCacheItem.isEmpty())
        values.insert(QStringLiteral("useCacheItem"), useCacheItem);
    peer->replyRpc(peer->requestsOf(QStringLiteral("startFileDownTask")).first(), ok, values);
    // The answer must have been handled before the checks, or the rows that expect no event would
    // pass too early.
    QVERIFY(peer->waitForDelivery());
    DialogFixtures::settle();

    if (resultCode == -100) {
        QVERIFY(locateResults().isEmpty());
    } else {
        QCOMPARE(locateResults().size(), 1);
        QCOMPARE(locateResults().first(),
            (QJsonObject { { "resultCode", resultCode }, { "errorTips", "" } }));
    }
    const QList<FakeNuboPeer::Request> opened = peer->requestsOf(QStringLiteral("openCloudDisk"));
    QCOMPARE(opened.size(), cloudDiskOpened ? 1 : 0);
    if (cloudDiskOpened) {
        // The cloud disk is asked for the document by the ids that the cloud information returned.
        const auto arg = peer->decode<orvix::nubo::OpenCloudDiskArg>(opened.first());
        QCOMPARE(arg.fileId, std::string("f-1"));
        QCOMPARE(arg.groupId, std::string("g-1"));
    }
}

void TestNewFileShareDlg::subscriptionRefused()
{
    makeDialog(sampleRecord());
    peer->clear();
    page()->call(bridgeName, QStringLiteral("openFileLocation"),
        QJsonObject { { "fileId", "f-1" }, { "groupId", "g-1" } });
    QVERIFY(peer->waitForMethod(QStringLiteral("getCloudFileInfo")));
    GetCloudFileInfoResult result;
    result.fileId = "f-1";
    result.groupId = "g-1";
    peer->reply(peer->requestsOf(QStringLiteral("getCloudFileInfo")).first(), true, result);
    QVERIFY(peer->waitForMethod(QStringLiteral("subscribeTransNotify")));
    NuboIpcResult refused;
    refused.code = 3;
    peer->reply(peer->requestsOf(QStringLiteral("subscribeTransNotify")).first(), true, refused);
    QTRY_COMPARE(locateResults().size(), 1);
    QCOMPARE(locateResults().first().value("resultCode").toInt(), -1);
    // The subscription comes before the download so that no notification is missed; once it is
    // refused, no download may start.
    QVERIFY(peer->requestsOf(QStringLiteral("startFileDownTask")).isEmpty());
}

void TestNewFileShareDlg::locateEndsWithoutReplies_data()
{
    // The request of the chain that gets no answer.
    QTest::addColumn<QString>("method");
    // False means that the request cannot leave because the library is cut off; true means that it
    // leaves and the answer stays out until the time-out.
    QTest::addColumn<bool>("sent");

    QTest::newRow("cloud information not sent") << "getCloudFileInfo" << false;
    QTest::newRow("cloud information without reply") << "getCloudFileInfo" << true;
    QTest::newRow("download not sent") << "startFileDownTask" << false;
    QTest::newRow("download without reply") << "startFileDownTask" << true;
}

void TestNewFileShareDlg::locateEndsWithoutReplies()
{
    QFETCH(QString, method);
    QFETCH(bool, sent);

    // Started before anything is cut off, so the rows test a failing request and not a failing
    // start.
    QVERIFY(KNuboIpcClient::instance()->initIpc());
    QSettings config(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    // Cuts the library off for the requests after this one.
    const auto cut = [] {
        // Opens its own settings object so that the function captures nothing and can be copied
        // into a peer handler. The object's destructor writes the value to the file on return.
        QSettings later(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
        later.setValue(QStringLiteral("nuboipc/absent"), true);
    };
    // A short time-out of 200 ms ends the wait well within the five seconds QTRY_COMPARE allows by
    // default.
    config.setValue(QStringLiteral("nuboipc/callTimeoutMs"), 200);
    config.sync();
    makeDialog(sampleRecord());
    peer->clear();
    // The rows that fail at the download need the two earlier requests answered, so handlers are
    // installed for them; the other rows fail at the first request.
    const bool atDownload = method == QLatin1String("startFileDownTask");
    if (atDownload) {
        peer->onMethod(QStringLiteral("getCloudFileInfo"),
            [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
                GetCloudFileInfoResult result;
                result.fileId = "f-1";
                result.groupId = "g-1";
                p.reply(r, true, result);
            });
        peer->onMethod(QStringLiteral("subscribeTransNotify"),
            [cut, sent, done = false](FakeNuboPeer &p, const FakeNuboPeer::Request &r) mutable {
                // Only the subscription; the dialog's end sends one more request of this name.
                if (done)
                    return;
                done = true;
                // Cut before the reply, because the reply is what makes the dialog send the
                // download request; afterwards the request might still get out.
                if (!sent)
                    cut();
                p.reply(r, true, NuboIpcResult());
            });
    } else if (!sent) {
        // Done only now, after the dialog is built and loaded, so openFileLocation is the first
        // call to meet the missing library.
        cut();
    }
    page()->call(bridgeName, QStringLiteral("openFileLocation"),
        QJsonObject { { "fileId", "f-1" }, { "groupId", "g-1" } });
    if (sent)
        QVERIFY(peer->waitForMethod(method));

    QTRY_COMPARE(locateResults().size(), 1);
    QCOMPARE(locateResults().first(), (QJsonObject { { "resultCode", -1 }, { "errorTips", "" } }));
    // A reply that comes after the end moves nothing on.
    if (sent) {
        // Only a request that was sent can be answered late. The download answer reports a cached
        // copy, which in time would open the cloud disk, so a dialog that still listened would
        // give itself away.
        const FakeNuboPeer::Request late = peer->requestsOf(method).first();
        if (atDownload)
            peer->replyRpc(late, true, { { "error_code", "0" }, { "useCacheItem", "1" } });
        else
            peer->reply(late, true, GetCloudFileInfoResult());
    }
    QVERIFY(peer->waitForDelivery());
    QCOMPARE(locateResults().size(), 1);
    QVERIFY(peer->requestsOf(QStringLiteral("openCloudDisk")).isEmpty());
    // Takes in what the other settings object wrote, then removes the whole group, which holds
    // both the time-out and the cut-off, so later cases do not inherit them.
    config.sync();
    config.remove(QStringLiteral("nuboipc"));
}

void TestNewFileShareDlg::foreignCloudInfoIgnored()
{
    // A second dialog of another document asks first; its answer must not move this dialog on.
    KShareFileInfo otherRecord = sampleRecord();
    otherRecord.fileId = QStringLiteral("f-2");
    std::unique_ptr<KNewFileShareDlg> other(new KNewFileShareDlg(nullptr, otherRecord));
    makeDialog(sampleRecord());
    peer->clear();
    // Asks for the very ids this dialog will ask for. The answers then look alike, and only the
    // identity of the call can tell them apart.
    const QString foreignCall = KNuboIpcClient::instance()->getCloudFileInfo(
        QStringLiteral("f-1"), QStringLiteral("g-1"));
    QVERIFY(!foreignCall.isEmpty());
    page()->call(bridgeName, QStringLiteral("openFileLocation"),
        QJsonObject { { "fileId", "f-1" }, { "groupId", "g-1" } });
    // Both requests must have arrived, the foreign one first, since the checks below pick them by
    // position.
    QVERIFY(peer->waitForMethod(QStringLiteral("getCloudFileInfo"), 2));

    GetCloudFileInfoResult result;
    result.fileId = "f-1";
    result.groupId = "g-1";
    // Answers the foreign call. Its ids would suit this dialog, yet no subscription may follow.
    peer->reply(peer->requestsOf(QStringLiteral("getCloudFileInfo")).first(), true, result);
    QVERIFY(peer->waitForDelivery());
    QVERIFY(peer->requestsOf(QStringLiteral("subscribeTransNotify")).isEmpty());

    // An answer to this dialog's own call about another document is ignored too.
    GetCloudFileInfoResult wrongDocument;
    wrongDocument.fileId = "f-9";
    wrongDocument.groupId = "g-1";
    // Position 1 is this dialog's own call; now the call is right and the document is wrong.
    peer->reply(peer->requestsOf(QStringLiteral("getCloudFileInfo")).at(1), true, wrongDocument);
    QVERIFY(peer->waitForDelivery());
    QVERIFY(peer->requestsOf(QStringLiteral("subscribeTransNotify")).isEmpty());
    // That answer ends this dialog's chain: the page is told the document was not located.
    QCOMPARE(locateResults().size(), 1);
    QCOMPARE(locateResults().first().value("resultCode").toInt(), -1);
}

void TestNewFileShareDlg::transferEventsRelayed_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("eventName");
    QTest::newRow("1") << 1 << "event.newFileShare.notifyTransTaskCreation";
    QTest::newRow("2") << 2 << "event.newFileShare.notifyTransFileStateChanged";
    QTest::newRow("3") << 3 << "event.newFileShare.notifyTransFileNeedFresh";
    QTest::newRow("4") << 4 << "event.newFileShare.notifyTransFileActioned";
    // 0 and 5 lie just outside the known range of 1 to 4 and must not reach the page at all.
    QTest::newRow("0 dropped") << 0 << "";
    QTest::newRow("5 dropped") << 5 << "";
}

void TestNewFileShareDlg::transferEventsRelayed()
{
    QFETCH(int, type);
    QFETCH(QString, eventName);

    makeDialog(sampleRecord());
    // The load may have pushed something already, so only what comes after this count is looked
    // at.
    const int before = page()->pushes().size();
    const QString data = QStringLiteral(R"({"taskID":"t-1","status":2})");
    // Calls the slot by its name and fails if there is no such slot. Dialog and test share a
    // thread, so it has run by the time the call returns.
    QVERIFY(QMetaObject::invokeMethod(
        dialog, "onFileTransEvent", Q_ARG(int, type), Q_ARG(QString, data)));
    const QList<KxFakeWebPage::Push> pushes = page()->pushes().mid(before);
    if (eventName.isEmpty()) {
        QVERIFY(pushes.isEmpty());
        return;
    }
    QCOMPARE(pushes.size(), 1);
    QCOMPARE(pushes.first().name, eventName);
    QVERIFY(pushes.first().isEvent);
    // The text must come through as it was given, not parsed and written again, which could change
    // the order of its keys.
    QCOMPARE(pushes.first().jsonText, data);
}

void TestNewFileShareDlg::transferEndReachesPage()
{
    startCloudLocate();
    // No cached copy: the download runs, and the page must hear nothing of a result yet.
    peer->replyRpc(peer->requestsOf(QStringLiteral("startFileDownTask")).first(), true,
        { { "error_code", "0" }, { "useCacheItem", "false" } });
    QVERIFY(peer->waitForDelivery());
    QVERIFY(locateResults().isEmpty());

    const QJsonObject created { { "taskID", "t-7" }, { "fileId", "f-1" }, { "groupId", "g-1" } };
    // Announces the task before any state of it. The notification goes through the peer and so
    // covers decoding as well, which transferEventsRelayed() leaves out.
    peer->emitEvent("signal_notifyActionsMapForReadMessage",
        transferNotification(QStringLiteral("notifyTransTaskCreation"), created));
    QTRY_COMPARE(
        page()->events(QStringLiteral("event.newFileShare.notifyTransTaskCreation")).size(), 1);
    QCOMPARE(page()
                 ->events(QStringLiteral("event.newFileShare.notifyTransTaskCreation"))
                 .first()
                 .toObject()
                 .value("taskID")
                 .toString(),
        QStringLiteral("t-7"));

    // Same task, with status 7 and progress 100: this is the state that ends the locate with 0 and
    // opens the cloud disk.
    const QJsonObject done { { "taskID", "t-7" }, { "fileId", "f-1" }, { "groupId", "g-1" },
        { "status", 7 }, { "progress", 100 } };
    peer->emitEvent("signal_notifyActionsMapForReadMessage",
        transferNotification(QStringLiteral("notifyTransFileStateChanged"), done));
    QTRY_COMPARE(locateResults().size(), 1);
    QCOMPARE(locateResults().first().value("resultCode").toInt(), 0);
    // The ending state is also relayed as an ordinary transfer event, in addition to the result.
    QCOMPARE(
        page()->events(QStringLiteral("event.newFileShare.notifyTransFileStateChanged")).size(), 1);
    QTRY_COMPARE(peer->requestsOf(QStringLiteral("openCloudDisk")).size(), 1);
}

void TestNewFileShareDlg::subDialogTakesItsPlace_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("childName");
    QTest::newRow("select contacts") << "selectContacts"
                                     << "KSelectContactDlg";
    QTest::newRow("member permission") << "setPermission"
                                       << "KPermissionDlg";
}

void TestNewFileShareDlg::subDialogTakesItsPlace()
{
    QFETCH(QString, method);
    QFETCH(QString, childName);

    // The opener's size keeps the dialog's width fixed, which the position checks below depend on.
    makeDialog(sampleRecord(), QSize(540, 540));
    dialog->move(300, 200);
    // The sub-dialog does not exist until the page asks for it.
    QVERIFY(DialogFixtures::topLevelDialogsNamed(childName).isEmpty());

    page()->call(bridgeName, method);
    QTRY_COMPARE(DialogFixtures::topLevelDialogsNamed(childName).size(), 1);
    KShareCommonDlg *child = DialogFixtures::topLevelDialogsNamed(childName).first();
    // A host that is not an office application gives the child no parent.
    QVERIFY(!child->parentWidget());
    QCOMPARE(child->fileInfo().fileId, QStringLiteral("f-1"));
    QTRY_VERIFY(child->isVisible());
    QVERIFY(!dialog->isVisible());
    // The child is centred on the dialog across and keeps its top. With a dialog 540 wide at x 300
    // and a child hint 640 wide, for example, x is 300 + 270 - 320 = 250.
    QCOMPARE(child->pos(), QPoint(300 + dialog->width() / 2 - child->sizeHint().width() / 2, 200));

    const int refreshesBefore = page()->events(QStringLiteral("refreshPageListener")).size();
    // Moved while the dialog is hidden, so that coming back shows whether the dialog follows the
    // child.
    child->move(350, 250);
    emit child->sigBackToLastDialog();
    QVERIFY(dialog->isVisible());
    QVERIFY(!child->isVisible());
    // The same rule backwards: with those example widths, x is 350 + 320 - 270 = 400 and the top
    // is 250.
    QCOMPARE(dialog->pos(), QPoint(350 + child->sizeHint().width() / 2 - dialog->width() / 2, 250));
    const QList<QJsonValue> refreshes = page()->events(QStringLiteral("refreshPageListener"));
    // Coming back tells the page once to refresh, since the sub-dialog may have changed what it
    // shows.
    QCOMPARE(refreshes.size(), refreshesBefore + 1);
    QCOMPARE(refreshes.last().toObject(), (QJsonObject { { "bOk", true } }));

    // The second opening reuses the child.
    page()->call(bridgeName, method);
    QTRY_VERIFY(child->isVisible());
    QCOMPARE(DialogFixtures::topLevelDialogsNamed(childName), QList<KShareCommonDlg *> { child });

    // A close request of the child runs this dialog's close path.
    QSignalSpy finished(dialog, &QDialog::finished);
    emit child->sigCloseShareDialog();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), 1);
    QCOMPARE(DialogFixtures::eventsNamed(QStringLiteral("cloud_sharekweb_close")).size(), 1);
    QTRY_COMPARE(peer->requestsOf(QStringLiteral("updataFileMetadata")).size(), 1);
}

// The child ending by itself differs from the child asking to close: both finish this dialog with
// 1, but only the request posts close telemetry.
void TestNewFileShareDlg::subDialogEndEndsDialog()
{
    makeDialog(sampleRecord());
    page()->call(bridgeName, QStringLiteral("selectContacts"));
    QTRY_COMPARE(
        DialogFixtures::topLevelDialogsNamed(QStringLiteral("KSelectContactDlg")).size(), 1);
    KShareCommonDlg *child
        = DialogFixtures::topLevelDialogsNamed(QStringLiteral("KSelectContactDlg")).first();

    QSignalSpy finished(dialog, &QDialog::finished);
    QSignalSpy closeRequests(dialog, &KShareCommonDlg::sigCloseShareDialog);
    // Escape in the child.
    child->done(0);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), 1);
    // The end is passed on as a close request, so whoever listens to this dialog learns of it too.
    QCOMPARE(closeRequests.size(), 1);
    // That end is not the page's close: no close telemetry of this dialog.
    QVERIFY(DialogFixtures::eventsNamed(QStringLiteral("cloud_sharekweb_close")).isEmpty());
}

// With this application name showDlg() runs modally and returns only at the end. A timer therefore
// plays the user from inside the run, and the checks come after it.
void TestNewFileShareDlg::officeHostShowLastsUntilTheEnd()
{
    KShareFileInfo record = sampleRecord();
    record.appName = QStringLiteral("orvix");
    dialog = new KNewFileShareDlg(nullptr, record);

    // Driven from inside the modal run: go to a sub-dialog, come back, then close from the page.
    enum Step { LoadPage, OpenChild, ComeBack, Close, Done };
    Step step = LoadPage;
    // Stops the driver once the show has returned, so a late tick cannot act on a finished dialog.
    bool returned = false;
    QList<int> openEventsAtStep;
    // Turns null if the child is destroyed, so the last check proves that it outlived the show.
    QPointer<KShareCommonDlg> child;
    QTimer driver;
    // Each tick looks at the current step and returns if its condition is not met yet, so no step
    // depends on a fixed delay.
    driver.setInterval(10);
    connect(&driver, &QTimer::timeout, this, [&] {
        if (returned)
            return;
        switch (step) {
        case LoadPage:
            if (!page())
                return;
            page()->finishLoad(true);
            // Set before the call is queued: the ticks that arrive inside the child's modal run
            // must already find the next step.
            step = OpenChild;
            // The child's own modal run starts inside this call; a timer that is not running
            // drives it, since a timer is not fired again inside its own slot.
            QTimer::singleShot(
                0, dialog, [this] { page()->call(bridgeName, QStringLiteral("selectContacts")); });
            return;
        case OpenChild: {
            const QList<KShareCommonDlg *> children
                = DialogFixtures::topLevelDialogsNamed(QStringLiteral("KSelectContactDlg"));
            // Goes on only when the change is complete, with the child visible and this dialog
            // hidden.
            if (children.isEmpty() || !children.first()->isVisible() || dialog->isVisible())
                return;
            child = children.first();
            openEventsAtStep << DialogFixtures::eventsNamed("cloud_sharekweb_open").size();
            step = ComeBack;
            emit child->sigBackToLastDialog();
            return;
        }
        case ComeBack:
            if (!dialog->isVisible())
                return;
            // Taken for the second time; both counts must be 0, because in a modal show the open
            // event is posted only after the run ends.
            openEventsAtStep << DialogFixtures::eventsNamed("cloud_sharekweb_open").size();
            step = Close;
            page()->call(bridgeName, QStringLiteral("closeDlg"));
            return;
        case Close:
        case Done:
            return;
        }
    });
    driver.start();
    // A run that would never end is ended, so that the checks below report it.
    QTimer::singleShot(10000, dialog, [&] {
        for (KShareCommonDlg *open :
            DialogFixtures::topLevelDialogsNamed(QStringLiteral("KSelectContactDlg")))
            open->done(0);
        dialog->done(0);
    });
    // Blocks until the dialog ends; everything above happens during this call.
    const int result = dialog->showDlg();
    returned = true;

    // The show ended with the dialog, not when it was hidden for the sub-dialog.
    QCOMPARE(step, Close);
    QCOMPARE(result, 1);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(openEventsAtStep, (QList<int> { 0, 0 }));
    QCOMPARE(DialogFixtures::eventsNamed(QStringLiteral("cloud_sharekweb_open")).size(), 1);
    QCOMPARE(DialogFixtures::eventsNamed(QStringLiteral("cloud_sharekweb_close")).size(), 1);
    QVERIFY(child);
}

// Supplies main() with a QApplication, which the widgets need. The include after it is required
// because the class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestNewFileShareDlg)
#include "tst_newfilesharedlg.moc"
