/*
 * Drives the share entry points against a fake peer that records requests and lets the tests
 * answer them, then checks which dialog is visible and what it holds. A document share first asks
 * for the method list; that answer and the cloud id decide whether a path lookup, a link request,
 * the uploader or another dialog class comes next. The helpers below have to be called in that
 * order, since each answer triggers the next request. The fixture and its peer are shared by the
 * tests, so requests add up within a test until the peer is cleared.
 */
#include "setupfixture.h"

#include "classicshare/kfilesharingdlg.h"
#include "entry/marlosetup.h"
#include "foldershare/kfoldersharedlg20.h"
#include "hux/huxi18n.h"
#include "hux/huxproduct.h"
#include "hux/kcmc.h"
#include "nuboipc/nuboipcrecords.h"
#include "share19/kshare19dlg.h"
#include "webshare/knewfilesharedlg.h"
#include "zeqlite/klitestyle.h"

#include "nubo_types.h"

#include <QtTest>

namespace {

// One case of documentRoad(). The rows fill the fields by position, so a field added in the middle
// shifts the values in each row.
struct DocumentRoadRow
{
    // The request's cloud id; empty: looked up by path, answered with lookupAnswer.
    QString fileId;
    QString lookupAnswer;
    // The link reply.
    bool linkOk;
    // The result code inside a reply that did arrive. A nonzero one, such as 5, gives an unshared
    // dialog even though linkOk is true.
    int linkCode;
    // May differ from the id that was asked for; the dialog then takes this one.
    QString linkAnswer;
    // The cloud id the dialog opens with, and whether it opens as a shared file.
    QString dialogFileId;
    // Also decides the expected window size: a shared file gets a fixed one, the others must not
    // have it.
    bool sharedFile;
};

} // namespace

// QFETCH reads the column out of a QVariant, which needs the struct declared as a meta type,
// outside any namespace.
Q_DECLARE_METATYPE(DocumentRoadRow)

// The dispatcher behind the gate, with the user logged in and no identity asked: the document
// road through the cloud process, the dialogs it reuses, and the folder and classic roads.
class TestDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls this after each data row as well, so rows start without the dialogs and
    // requests of the row before.
    void cleanup();

    void documentRoad_data();
    void documentRoad();
    void openDialogIsReused();
    void goneDialogIsReplaced();
    void preloadSwitch_data();
    void preloadSwitch();
    void folderSizeTable_data();
    void folderSizeTable();
    void classicOrNative_data();
    void classicOrNative();
    void secondDocumentDuringLookup();
    void secondDocumentDuringLinkRequest();

private:
    // With a parent the dialog lives below that widget and dies with it, as goneDialogIsReplaced()
    // shows.
    void share(const QString &fileId, const QString &path, const QString &pageType = QString(),
        QWidget *parent = nullptr);
    // The index counts the method-list requests from 0 since the peer was last cleared; -1 takes
    // the latest one.
    void answerMethodList(bool roaming, int index = -1);
    FakeNuboPeer::Request lastOf(const QString &method);
    void answerLookup(const FakeNuboPeer::Request &request, const QString &fileId);
    void answerLink(const FakeNuboPeer::Request &request, bool ok, int code, const QString &id);

    SetUpFixture *fixture = nullptr;
};

void TestDispatcher::initTestCase()
{
    // Sizes are compared at 96 DPI, whatever the test screen reports.
    KLiteStyle::setDpiScaleForTest(1.0);
    fixture = new SetUpFixture;
    // Logging in once is enough for the class. A logged-out call would only store its request and
    // ask for the login.
    SetUpFixture::logIn();
}

void TestDispatcher::cleanup()
{
    // Dialogs close before the peer is cleared, so a request sent while they close is dropped too
    // and not counted by the next test.
    SetUpFixture::closeAll();
    fixture->peer.clear();
}

// Builds the parameter map the way a host would, with the file name taken from the path. The size
// is the text "99", which documentRoad() expects back as the number 99.
void TestDispatcher::share(
    const QString &fileId, const QString &path, const QString &pageType, QWidget *parent)
{
    const QString name = QFileInfo(path).fileName();
    showFileSharingDlgCommon(parent,
        { { "fileId", fileId }, { "fileName", name }, { "filePath", path },
            { "appName", SetUpFixture::appName }, { "sharePageType", pageType },
            { "fileSize", "99" } });
}

// Waits until the wanted request exists before picking it: index 1 needs two requests, -1 at least
// one. A failing QVERIFY leaves only this helper, so the calling test goes on and fails at its own
// checks.
void TestDispatcher::answerMethodList(bool roaming, int index)
{
    QVERIFY(fixture->waitForMethod("getMethodList", index < 0 ? 1 : index + 1));
    const QList<FakeNuboPeer::Request> asked = fixture->requestsOf("getMethodList");
    NuboIpcResult methods;
    // This entry is sent in both cases, so "no roaming" is tested as a list that lacks one method,
    // not as an empty list or a failed call.
    methods.values.push_back("getFileState(path)");
    if (roaming)
        methods.values.push_back("getRoamingFileStateEx(fileId)");
    fixture->peer.reply(index < 0 ? asked.last() : asked.at(index), true, methods);
    // Once the answer is delivered, callers check the step it led to directly, without polling.
    QVERIFY(fixture->peer.waitForDelivery());
}

// Returns a value, so QVERIFY, which returns without one, cannot be used here. If the request
// never comes the caller gets a default Request and has to find out through its own comparisons.
FakeNuboPeer::Request TestDispatcher::lastOf(const QString &method)
{
    fixture->waitForMethod(method);
    const QList<FakeNuboPeer::Request> found = fixture->requestsOf(method);
    return found.isEmpty() ? FakeNuboPeer::Request() : found.last();
}

// The call itself succeeds in each use; a file with no cloud copy is expressed by an empty id in
// the result.
void TestDispatcher::answerLookup(const FakeNuboPeer::Request &request, const QString &fileId)
{
    GetFileIdByFilePathResult result;
    result.fileId = fileId.toStdString();
    fixture->peer.reply(request, true, result);
    QVERIFY(fixture->peer.waitForDelivery());
}

// ok is the outcome of the call and code the outcome inside its result. Only ok together with code
// 0 makes a shared file: true with 5 and false with 0 both open an unshared dialog.
void TestDispatcher::answerLink(
    const FakeNuboPeer::Request &request, bool ok, int code, const QString &id)
{
    GetLinkInfoResult result;
    result.code = code;
    result.fileId = id.toStdString();
    fixture->peer.reply(request, ok, result);
    QVERIFY(fixture->peer.waitForDelivery());
}

void TestDispatcher::documentRoad_data()
{
    QTest::addColumn<DocumentRoadRow>("row");

    QTest::newRow("cloud id, link found")
        << DocumentRoadRow { "d1", "", true, 0, "d1", "d1", true };
    QTest::newRow("cloud id, link code")
        << DocumentRoadRow { "d2", "", true, 5, "d2", "d2", false };
    QTest::newRow("cloud id, call failed")
        << DocumentRoadRow { "d3", "", false, 0, "d3", "d3", false };
    QTest::newRow("id found by path") << DocumentRoadRow { "", "d4", true, 0, "d4", "d4", true };
    // Both ids are empty, so no link request goes out and the link values of this row are not
    // used.
    QTest::newRow("no cloud id") << DocumentRoadRow { "", "", true, 0, "", "", false };
    // The dialog has to follow the id in the reply: d6 is requested, d6-copy is answered and
    // shown.
    QTest::newRow("link names the cloud copy")
        << DocumentRoadRow { "d6", "", true, 0, "d6-copy", "d6-copy", true };
}

// Walks one document from the share call to the closed dialog. linkFileId tracks the id the
// dispatcher should know at each point: the caller's if there is one, otherwise the one from the
// lookup, and if that is empty too the uploader branch is taken.
void TestDispatcher::documentRoad()
{
    QFETCH(DocumentRoadRow, row);

    const QString path = QStringLiteral("/tmp/road-%1.docx").arg(QTest::currentDataTag());
    share(row.fileId, path);
    answerMethodList(true);

    QString linkFileId = row.fileId;
    if (row.fileId.isEmpty()) {
        const FakeNuboPeer::Request lookup = lastOf("getFileIdByFilePath");
        // The slot name travels as a plain string, so renaming the slot would not fail to compile
        // but would fail here.
        QCOMPARE(lookup.replySlot, QStringLiteral("onGetFileIdByFilePath"));
        const auto arg = fixture->peer.decode<orvix::nubo::GetFileIdByFilePathArg>(lookup);
        QCOMPARE(QString::fromStdString(arg.currentFilePath), path);
        QVERIFY(arg.extraParam.empty());
        answerLookup(lookup, row.lookupAnswer);
        linkFileId = row.lookupAnswer;
    } else {
        // An id given by the caller must be used as it is, without a detour by path.
        QVERIFY(fixture->requestsOf("getFileIdByFilePath").isEmpty());
    }

    if (linkFileId.isEmpty()) {
        // Without a cloud id the document goes to the uploader, never to a link request.
        QVERIFY(fixture->requestsOf("getLinkInfo").isEmpty());
        // The uploader asks for the roaming mode; automatic roaming needs no upload first.
        QVERIFY(fixture->waitForMethod("getRoamingMode"));
        fixture->peer.replyRpc(lastOf("getRoamingMode"), true, { { "roamingmode", "auto" } });
    } else {
        const FakeNuboPeer::Request link = lastOf("getLinkInfo");
        QCOMPARE(link.replySlot, QStringLiteral("onGetLinkInfo"));
        const auto arg = fixture->peer.decode<orvix::nubo::GetLinkInfoArg>(link);
        QCOMPARE(QString::fromStdString(arg.userId), QStringLiteral("u1"));
        QCOMPARE(QString::fromStdString(arg.fileId), linkFileId);
        QVERIFY(arg.extraParam.empty());
        // Nothing may be visible before the link answer, because the dialog's id and its shared
        // state both depend on it.
        QVERIFY(SetUpFixture::visibleDialogs<KNewFileShareDlg>().isEmpty());
        answerLink(link, row.linkOk, row.linkCode, row.linkAnswer);
    }

    // The uploader branch replied without waiting for delivery, so the dialog may still be on its
    // way and is polled for.
    QTRY_COMPARE(SetUpFixture::visibleDialogs<KNewFileShareDlg>().size(), 1);
    KNewFileShareDlg *dialog = SetUpFixture::visibleDialogs<KNewFileShareDlg>().first();
    QCOMPARE(dialog->fileInfo().fileId, row.dialogFileId);
    QCOMPARE(dialog->fileInfo().filePath, path);
    QCOMPARE(dialog->fileInfo().fileSize, qint64(99));
    QCOMPARE(dialog->fileInfo().appName, QString::fromLatin1(SetUpFixture::appName));
    QCOMPARE(dialog->isSharedFile(), row.sharedFile);
    const QSize fixed = KLiteStyle::dpiScaledSize(540, 540);
    // Compares two truth values, so it works in both directions: a shared file must have minimum
    // and maximum at 540 by 540, and an unshared one fails the test if it has both.
    QCOMPARE(dialog->minimumSize() == fixed && dialog->maximumSize() == fixed, row.sharedFile);

    // Finishing deletes the dialog later, once its own close has returned.
    QPointer<KNewFileShareDlg> guard = dialog;
    dialog->done(1);
    QVERIFY(guard);
    QTRY_VERIFY(guard.isNull());
}

// Shares the same id three times: while no dialog exists, while one is open, and after that one
// has finished.
void TestDispatcher::openDialogIsReused()
{
    const QString path = QStringLiteral("/tmp/reused.docx");
    share("r1", path, "link");
    answerMethodList(true);
    answerLink(lastOf("getLinkInfo"), true, 0, "r1");
    QList<KNewFileShareDlg *> dialogs = SetUpFixture::visibleDialogs<KNewFileShareDlg>();
    QCOMPARE(dialogs.size(), 1);
    QPointer<KNewFileShareDlg> first = dialogs.first();
    QCOMPARE(first->fileInfo().sharePageType, QStringLiteral("link"));

    // Drops the first round's requests, so that lastOf() cannot return an old link request for the
    // second share.
    fixture->peer.clear();
    share("r1", path, "invite");
    answerMethodList(true);
    answerLink(lastOf("getLinkInfo"), true, 0, "r1");
    dialogs = SetUpFixture::visibleDialogs<KNewFileShareDlg>();
    QCOMPARE(dialogs.size(), 1);
    // It must be the same object, yet with the new page type: the second request updates the open
    // dialog from "link" to "invite".
    QCOMPARE(dialogs.first(), first.data());
    QCOMPARE(first->fileInfo().sharePageType, QStringLiteral("invite"));

    // Once it has finished, the next share gets a new dialog.
    first->done(1);
    QTRY_VERIFY(first.isNull());
    fixture->peer.clear();
    share("r1", path);
    answerMethodList(true);
    answerLink(lastOf("getLinkInfo"), true, 0, "r1");
    QCOMPARE(SetUpFixture::visibleDialogs<KNewFileShareDlg>().size(), 1);
}

// If the dispatcher still held the destroyed dialog under "gone1", the second share would run into
// it instead of opening a new one.
void TestDispatcher::goneDialogIsReplaced()
{
    auto *host = new QWidget;
    share("gone1", "/tmp/gone.docx", QString(), host);
    answerMethodList(true);
    answerLink(lastOf("getLinkInfo"), true, 0, "gone1");
    QList<KNewFileShareDlg *> dialogs;
    // Searching below the host also proves that the parent given to share() really became the
    // dialog's ancestor.
    for (KNewFileShareDlg *dialog : host->findChildren<KNewFileShareDlg *>())
        dialogs.append(dialog);
    QCOMPARE(dialogs.size(), 1);

    // The host window goes, and its dialog with it, without the dialog finishing.
    QPointer<KNewFileShareDlg> gone = dialogs.first();
    delete host;
    QVERIFY(gone.isNull());

    fixture->peer.clear();
    share("gone1", "/tmp/gone.docx");
    answerMethodList(true);
    answerLink(lastOf("getLinkInfo"), true, 0, "gone1");
    const QList<KNewFileShareDlg *> visible = SetUpFixture::visibleDialogs<KNewFileShareDlg>();
    QCOMPARE(visible.size(), 1);
    QCOMPARE(visible.first()->fileInfo().fileId, QStringLiteral("gone1"));
}

void TestDispatcher::preloadSwitch_data()
{
    QTest::addColumn<bool>("preload");
    QTest::newRow("preload off") << false;
    QTest::newRow("preload on, no ready dialog") << true;
}

void TestDispatcher::preloadSwitch()
{
    QFETCH(bool, preload);
    hux::product::setFuncSwitchForTest("SharePagePreLoadOpen3", preload);
    // The bool is formatted as a number, giving p-0 and p-1, so the two rows never share an id and
    // cannot reuse each other's dialog.
    const QString id = QStringLiteral("p-%1").arg(preload);
    share(id, "/tmp/preload.docx");
    answerMethodList(true);
    answerLink(lastOf("getLinkInfo"), true, 0, id);
    // Either way the user gets a share dialog for the document.
    const QList<KNewFileShareDlg *> dialogs = SetUpFixture::visibleDialogs<KNewFileShareDlg>();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first()->fileInfo().fileId, id);
    // The switch is set for the whole process and would otherwise stay on for the tests that
    // follow.
    hux::product::setFuncSwitchForTest("SharePagePreLoadOpen3", false);
}

// Sizes are unscaled. The code column is the page type the dialog reports, and queriesCloud tells
// whether opening the page sends getCloudFileInfo.
void TestDispatcher::folderSizeTable_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("international");
    QTest::addColumn<int>("code");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("queriesCloud");

    QTest::newRow("share") << "share" << false << 0 << QSize(420, 250) << true;
    // Same request and code as the row above; the international UI only makes the page 30 higher,
    // 280 instead of 250.
    QTest::newRow("share, international") << "share" << true << 0 << QSize(420, 280) << true;
    QTest::newRow("setting") << "setting" << false << 1 << QSize(480, 328) << true;
    QTest::newRow("invite") << "invite_member" << false << 2 << QSize(480, 311) << true;
    QTest::newRow("cancel") << "cancel" << false << 3 << QSize(420, 230) << true;
    QTest::newRow("manage") << "manage_member" << false << 6 << QSize(600, 541) << false;
    QTest::newRow("transfer owner") << "transfer" << false << 11 << QSize(600, 510) << false;
}

// Cancel and transfer have exports of their own that take no request text, so their codes 3 and 11
// follow from the function called. The other rows share one export and differ by the text passed
// last.
void TestDispatcher::folderSizeTable()
{
    QFETCH(QString, request);
    QFETCH(bool, international);
    QFETCH(int, code);
    QFETCH(QSize, size);
    QFETCH(bool, queriesCloud);

    hux::i18n::setInternationalUiForTest(1, international);
    const QString id = QStringLiteral("sized-%1").arg(QTest::currentDataTag());
    const QString app = QString::fromLatin1(SetUpFixture::appName);
    if (request == QLatin1String("cancel"))
        showCancelSharingFolderDlg(nullptr, id, "g1", "F", app);
    else if (request == QLatin1String("transfer"))
        showTransferShareFolderOwnerDlg(nullptr, id, "lg1", "F", true, "menu", app);
    else
        showFolderSharingDlg20Plus(nullptr, id, "g1", "lg1", "F", "/tmp/F", app, "menu", request);

    const QList<KFolderShareDlg20 *> dialogs = SetUpFixture::visibleDialogs<KFolderShareDlg20>();
    QCOMPARE(dialogs.size(), 1);
    KFolderShareDlg20 *dialog = dialogs.first();
    QCOMPARE(dialog->fileInfo().fileId, id);
    QCOMPARE(dialog->pageType(), code);
    QCOMPARE(dialog->dlgSize(), size);
    // dlgSize() is the unscaled table value, while the real widget size has passed through the DPI
    // scaling. initTestCase() sets that factor to 1.0, so both give the same numbers here.
    QCOMPARE(dialog->size(), KLiteStyle::dpiScaledSize(size));
    QCOMPARE(!fixture->requestsOf("getCloudFileInfo").isEmpty(), queriesCloud);
    hux::i18n::setInternationalUiForTest(1, false);

    // The finished dialog is dropped from the registry and deleted later.
    QPointer<KFolderShareDlg20> guard = dialog;
    dialog->close();
    QTRY_VERIFY(guard.isNull());
}

// The intranet setting is decided first: with it on, the roaming method makes no difference. With
// it off, the method list chooses between the web dialog and the native one.
void TestDispatcher::classicOrNative_data()
{
    QTest::addColumn<bool>("intranet");
    QTest::addColumn<bool>("roaming");
    QTest::addColumn<QString>("dialogClass");

    QTest::newRow("web share") << false << true << "KNewFileShareDlg";
    QTest::newRow("no roaming method") << false << false << "KShare19Dlg";
    QTest::newRow("intranet, roaming method") << true << true << "KFileSharingDlg";
    QTest::newRow("intranet") << true << false << "KFileSharingDlg";
}

void TestDispatcher::classicOrNative()
{
    QFETCH(bool, intranet);
    QFETCH(bool, roaming);
    QFETCH(QString, dialogClass);

    hux::kcmc::setForTest("IntranetVersion", "support", intranet);
    const QString id = QStringLiteral("classic-%1-%2").arg(intranet).arg(roaming);
    share(id, "/tmp/classic.docx");
    answerMethodList(roaming);
    if (dialogClass == QLatin1String("KNewFileShareDlg"))
        answerLink(lastOf("getLinkInfo"), true, 0, id);
    else if (dialogClass != QLatin1String("KShare19Dlg"))
        QVERIFY(fixture->requestsOf("getLinkInfo").isEmpty());
    else
        // The dispatcher asks nothing more; the native dialog reads its own record once shown.
        QCOMPARE(fixture->requestsOf("getLinkInfo").size(), 1);

    // A second classic share replaces the first dialog.
    if (dialogClass != QLatin1String("KNewFileShareDlg")) {
        // The web dialog is left out, as its reuse has a test of its own. The log is not cleared
        // in between, so the requests of both shares stay in it.
        share(id, "/tmp/classic.docx");
        answerMethodList(roaming);
    }

    QList<QDialog *> shown;
    for (QDialog *dialog : SetUpFixture::visibleDialogs<QDialog>()) {
        // Compares the exact class name, where a cast would also accept a derived class.
        if (dialog->metaObject()->className() == dialogClass)
            shown.append(dialog);
    }
    QCOMPARE(shown.size(), 1);
    // The total must be one as well, so neither the replaced dialog nor one of another class may
    // still be visible.
    QCOMPARE(SetUpFixture::visibleDialogs<QDialog>().size(), 1);

    // Its close report deletes it later, after its own close handling has returned.
    QPointer<QDialog> guard = shown.first();
    // The web dialog ends through done(). The others report through a signal, emitted here by name
    // because guard is typed as a plain QDialog; the call fails if the class has no such signal.
    if (dialogClass == QLatin1String("KNewFileShareDlg"))
        guard->done(1);
    else
        QVERIFY(QMetaObject::invokeMethod(guard, "sigCloseShareDialog"));
    QVERIFY(guard);
    QTRY_VERIFY(guard.isNull());
    hux::kcmc::setForTest("IntranetVersion", "support", false);
}

// Only the latest document counts: an id that arrives for an older one must not be used for it or
// for the newer one.
void TestDispatcher::secondDocumentDuringLookup()
{
    share("", "/tmp/race-a.docx");
    answerMethodList(true);
    const FakeNuboPeer::Request lookupA = lastOf("getFileIdByFilePath");

    share("", "/tmp/race-b.docx");
    // The second share has to be under way before the first lookup is answered, otherwise the late
    // answer would not be late.
    QVERIFY(fixture->waitForMethod("getMethodList", 2));
    // The first document's lookup answers while the second one waits for the method list.
    answerLookup(lookupA, "idA");
    QVERIFY(fixture->requestsOf("getLinkInfo").isEmpty());

    answerMethodList(true, 1);
    QVERIFY(fixture->waitForMethod("getFileIdByFilePath", 2));
    const FakeNuboPeer::Request lookupB = lastOf("getFileIdByFilePath");
    const auto arg = fixture->peer.decode<orvix::nubo::GetFileIdByFilePathArg>(lookupB);
    QCOMPARE(QString::fromStdString(arg.currentFilePath), QStringLiteral("/tmp/race-b.docx"));
    answerLookup(lookupB, "idB");

    const QList<FakeNuboPeer::Request> links = fixture->requestsOf("getLinkInfo");
    // One link request over the whole test shows that idA was dropped for good and not merely
    // postponed.
    QCOMPARE(links.size(), 1);
    QCOMPARE(QString::fromStdString(
                 fixture->peer.decode<orvix::nubo::GetLinkInfoArg>(links.first()).fileId),
        QStringLiteral("idB"));
    answerLink(links.first(), true, 0, "idB");

    const QList<KNewFileShareDlg *> dialogs = SetUpFixture::visibleDialogs<KNewFileShareDlg>();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first()->fileInfo().fileId, QStringLiteral("idB"));
    QCOMPARE(dialogs.first()->fileInfo().filePath, QStringLiteral("/tmp/race-b.docx"));
}

// The same race one step later, with both link requests already out. The order of the answers is
// what matters: C's comes first, although D is the current document.
void TestDispatcher::secondDocumentDuringLinkRequest()
{
    share("idC", "/tmp/race-c.docx");
    answerMethodList(true);
    const FakeNuboPeer::Request linkC = lastOf("getLinkInfo");

    share("idD", "/tmp/race-d.docx");
    answerMethodList(true, 1);
    QVERIFY(fixture->waitForMethod("getLinkInfo", 2));
    const FakeNuboPeer::Request linkD = fixture->requestsOf("getLinkInfo").at(1);

    // The first document's late answer opens nothing and does not change the second's id.
    answerLink(linkC, true, 0, "idC");
    QVERIFY(SetUpFixture::visibleDialogs<KNewFileShareDlg>().isEmpty());
    answerLink(linkD, true, 0, "idD");

    const QList<KNewFileShareDlg *> dialogs = SetUpFixture::visibleDialogs<KNewFileShareDlg>();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs.first()->fileInfo().fileId, QStringLiteral("idD"));
    QCOMPARE(dialogs.first()->fileInfo().filePath, QStringLiteral("/tmp/race-d.docx"));
}

// Generates main() with an application object and runs the private slots in declaration order. The
// moc file is included below because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestDispatcher)
#include "tst_dispatcher.moc"
