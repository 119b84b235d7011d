/*
 * Drives the permission, select-contacts and add-contact dialogs, singly and as chains under the
 * share dialog, by playing the web pages inside them. A test shows a dialog, reports its page as
 * loaded, calls a bridge method from the page and then checks windows, signals, answers and
 * refresh events. Dialogs get their bridge only on being shown, so showLoaded() or openChild()
 * comes before any look at a bridge. The tests put the outermost dialog of a chain in owned, and
 * cleanup() deletes it together with the children it opened, before the fake peer and the
 * collector go.
 */
#include "ui/kit/kitfigures.h"
#include "webshare/kaddcontactdlg.h"
#include "webshare/kaddcontactjshandler.h"
#include "webshare/knewfilesharedlg.h"
#include "webshare/kpermissiondlg.h"
#include "webshare/kpermissionjshandler.h"
#include "webshare/kselectcontactdlg.h"
#include "webshare/kselectcontactjshandler.h"
#include "support/dialogfixtures.h"
#include "support/fakenubopeer.h"

#include "core/ksharefileinfo.h"
#include "core/pageurls.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Pages reach native methods under this one name; pages() checks that a dialog registers no other.
const QString bridgeName = QStringLiteral("clientAPI");
const QString refreshEvent = QStringLiteral("refreshPageListener");
// The exact payload an opener's page must get when a child goes back to it. refreshCount() treats
// any other payload as an error.
const QJsonObject refreshPayload { { QStringLiteral("bOk"), true } };

// An application that is not one of the suite's office applications: dialogs show without exec.
const QString plainHost = QStringLiteral("marlo-host");
// The counterpart: for this host a child dialog gets its opener as parent and runs its own modal
// loop, which childParent() has to work around.
const QString officeHost = QStringLiteral("orvix");

// The default host keeps showDlg() from blocking, so a test goes on while the dialog is open.
// Tests also count on the record's file id being f-1.
KShareFileInfo sampleRecord(const QString &appName = plainHost)
{
    return DialogFixtures::planDocument(appName);
}

// The page of the dialog calls one of its bridge's methods.
QString callPage(
    KShareCommonDlg *dialog, const QString &method, const QJsonObject &args = QJsonObject())
{
    // The call id is taken before the event loop runs, so that an answer arriving during settle()
    // can be looked up by it afterwards.
    const QString callId = DialogFixtures::pageOf(dialog)->call(bridgeName, method, args);
    DialogFixtures::settle();
    return callId;
}

// Gives the value of the one successful answer. No answer, a failed one or a second answer to the
// same call all give Undefined, which equals no JSON object, so a comparison with even an empty
// object fails.
QJsonValue answerOf(KShareCommonDlg *dialog, const QString &callId)
{
    const QList<KxFakeWebPage::Answer> answers = DialogFixtures::pageOf(dialog)->answersTo(callId);
    if (answers.size() != 1 || !answers.first().ok)
        return QJsonValue(QJsonValue::Undefined);
    return answers.first().value;
}

// Counts the refreshes since the page was made, so a second way back gives 2 and not 1. If any
// event carries another payload the result is -1: two events of which one says bOk false give
// count 1 against size 2, and no expected number matches.
int refreshCount(KShareCommonDlg *dialog)
{
    int count = 0;
    for (const QJsonValue &payload : DialogFixtures::pageOf(dialog)->events(refreshEvent)) {
        if (payload.toObject() == refreshPayload)
            ++count;
    }
    return DialogFixtures::pageOf(dialog)->events(refreshEvent).size() == count ? count : -1;
}

// A dialog counts as shown only if it is also fully opaque. One that is visible but transparent is
// neither shown() nor hidden(), so a half-done switch between dialogs fails both checks.
bool shown(KShareCommonDlg *dialog)
{
    return dialog->isVisible() && qFuzzyCompare(dialog->windowOpacity(), 1.0);
}

// Not the plain opposite of shown(): the opacity must have gone to zero as well. qFuzzyIsNull() is
// used because qFuzzyCompare() does not work against zero.
bool hidden(KShareCommonDlg *dialog)
{
    return !dialog->isVisible() && qFuzzyIsNull(dialog->windowOpacity());
}

// The visible top-level dialog of that class other than the given one (the share dialog keeps
// its children to itself).
template <typename Dialog> Dialog *visibleDialog(QWidget *except = nullptr)
{
    // The order of allWidgets() is not defined and the first match wins, so a caller must make
    // sure that just one dialog of the class is visible.
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *dialog = qobject_cast<Dialog *>(widget);
        if (dialog && dialog != except && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Shows a dialog as its opener does and lets its page finish loading.
void showLoaded(KShareCommonDlg *dialog)
{
    // Meant for records of plainHost. For an office host the dialog would run its modal loop here,
    // and the page load below would not be finished until that loop had ended.
    dialog->showDlg();
    DialogFixtures::settle();
    DialogFixtures::pageOf(dialog)->finishLoad(true);
    DialogFixtures::settle();
}

// Lets a data row name a dialog class before a dialog exists; makeDialog() turns it into an object
// inside the test.
enum DialogKind {
    PermissionKind,
    SelectContactsKind,
    AddContactKind,
};

// The dialog has no parent, so the caller owns it and puts it in owned for cleanup().
KShareCommonDlg *makeDialog(DialogKind kind, const KShareFileInfo &record)
{
    switch (kind) {
    case PermissionKind:
        return new KPermissionDlg(nullptr, record);
    case SelectContactsKind:
        return new KSelectContactDlg(nullptr, record);
    case AddContactKind:
        return new KAddContactDlg(nullptr, record);
    }
    return nullptr;
}

// Each class has its own bridge() accessor, so the casts try them in turn. The result is null for
// a dialog that was not shown yet and for other classes, such as the share dialog.
MarloJsHandler *bridgeOf(KShareCommonDlg *dialog)
{
    if (auto *permission = qobject_cast<KPermissionDlg *>(dialog))
        return permission->bridge();
    if (auto *contacts = qobject_cast<KSelectContactDlg *>(dialog))
        return contacts->bridge();
    if (auto *add = qobject_cast<KAddContactDlg *>(dialog))
        return add->bridge();
    return nullptr;
}

// What a freshly loaded dialog of one kind must look like.
struct PageRow
{
    DialogKind kind;
    SharePageUrlKind pageKind;
    QString title;
    QString objectName;
    // In unscaled pixels; the test scales it with KLiteStyle before comparing, so rows hold on any
    // screen density.
    QSize size;
    // How often the page is loaded.
    int loads;
};

// One call from a page together with all that it may set off. Effects a row does not expect are
// checked to be absent, apart from the bridge signal and the size.
struct PageMethodRow
{
    DialogKind kind;
    QString method;
    QJsonObject args;
    // The bridge signal the call must raise (empty: none of the sub-dialog bridges' own).
    QByteArray bridgeSignal;
    // The immediate answer, as JSON text.
    QString answer;
    // Whether the dialog raises sigBackToLastDialog, the request to return to its opener.
    bool wentBack;
    // Whether the dialog raises sigCloseShareDialog and also finishes, with result 1.
    bool closed;
    // Invalid: the size stays.
    QSize newSize;
};

} // namespace

// The declarations stand outside the unnamed namespace because the macro specialises a Qt template
// at global scope. QFETCH and addColumn need them to carry these types.
Q_DECLARE_METATYPE(DialogKind)
Q_DECLARE_METATYPE(PageRow)
Q_DECLARE_METATYPE(PageMethodRow)

class TestShareSubDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pages_data();
    void pages();
    void pageMethods_data();
    void pageMethods();
    void updateFileInfo_data();
    void updateFileInfo();
    void openAndGoBack_data();
    void openAndGoBack();
    void childCreatedOnceAndReused();
    void childParent_data();
    void childParent();
    void closeTravelsUp_data();
    void closeTravelsUp();
    void shareDialogChain();
    void closeFromAddContactEndsShareDialog();

private:
    // The chain opener → child through the opener's page.
    KShareCommonDlg *openChild(KShareCommonDlg *opener, const QString &method);

    // Peer and collector are made anew for each case, so requests and events of one case are not
    // counted in the next.
    std::unique_ptr<FakeNuboPeer> peer;
    std::unique_ptr<KDcInfoC> collector;
    // Guarded pointers, because a test may delete its dialog itself, as
    // childCreatedOnceAndReused() does. The entry is then null and the delete in cleanup() does
    // nothing.
    QList<QPointer<QWidget>> owned;
};

// Saves a logged-in user once; all cases of the class share this login record.
void TestShareSubDialogs::initTestCase()
{
    qRegisterMetaType<DialogKind>();
    KNuboIpcLoginCache login;
    login.userId = QStringLiteral("u-1");
    login.isLogined = true;
    QVERIFY(saveLoginCache(login));
}

void TestShareSubDialogs::init()
{
    peer = std::make_unique<FakeNuboPeer>();
    collector = std::make_unique<KDcInfoC>();
    // Drops events posted earlier, so that counts by event name start from zero.
    KDcInfoC::clearPostedEvents();
}

void TestShareSubDialogs::cleanup()
{
    // Top dialogs first: each deletes the children it opened.
    for (const QPointer<QWidget> &widget : owned)
        delete widget.data();
    owned.clear();
    // Collector and peer go after the dialogs, so both still exist while the dialogs are being
    // destroyed.
    collector.reset();
    peer.reset();
}

// Opens the next dialog through the opener's page and finishes its page load. It knows permission
// and contacts dialogs as openers; for any other, or if no child was made, it returns null, which
// callers check with QVERIFY. Children of the share dialog are found with visibleDialog() instead.
KShareCommonDlg *TestShareSubDialogs::openChild(KShareCommonDlg *opener, const QString &method)
{
    callPage(opener, method);
    KShareCommonDlg *child = nullptr;
    if (auto *permission = qobject_cast<KPermissionDlg *>(opener))
        child = permission->contactDialog();
    else if (auto *contacts = qobject_cast<KSelectContactDlg *>(opener))
        child = contacts->addContactDialog();
    if (child) {
        // Needed on each opening and not just the first, since a child that is opened again loads
        // its page again.
        DialogFixtures::pageOf(child)->finishLoad(true);
        DialogFixtures::settle();
    }
    return child;
}

void TestShareSubDialogs::pages_data()
{
    QTest::addColumn<PageRow>("row");

    QTest::newRow("permission") << PageRow { PermissionKind, SharePageMemberPermission,
        "Member Permission", "KPermissionDlg", QSize(476, 464), 1 };
    QTest::newRow("select contacts") << PageRow { SelectContactsKind, SharePageSelectContacts,
        "Select Contacts", "KSelectContactDlg", QSize(540, 540), 1 };
    // Loaded once more after its bridge is registered; no object name of its own.
    QTest::newRow("add contact") << PageRow { AddContactKind, SharePageAddContact, "Add Contacts",
        "", QSize(540, 540), 2 };
}

void TestShareSubDialogs::pages()
{
    QFETCH(PageRow, row);

    KShareCommonDlg *dialog = makeDialog(row.kind, sampleRecord());
    owned << dialog;
    // Showing the dialog creates the bridge; constructing it does not.
    QVERIFY(!bridgeOf(dialog));
    showLoaded(dialog);

    const QString expected = sharePageUrl(row.pageKind);
    QCOMPARE(dialog->pageUrl(), expected);
    const QList<QUrl> loaded = DialogFixtures::pageOf(dialog)->loadedUrls();
    // The add-contact row expects two loads, and the loop below requires both to go to the same
    // address.
    QCOMPARE(loaded.size(), row.loads);
    for (const QUrl &url : loaded)
        QCOMPARE(url, pageAddress(expected));
    QCOMPARE(dialog->windowTitle(), row.title);
    QCOMPARE(dialog->objectName(), row.objectName);
    QCOMPARE(dialog->sizeHint(), KLiteStyle::dpiScaledSize(row.size));
    // The record names plainHost, for which the dialog stays non-modal.
    QVERIFY(!dialog->isModal());
    // One name even where the page was loaded twice, so the second load must not register the
    // bridge again.
    QCOMPARE(DialogFixtures::pageOf(dialog)->bridgeNames(), QStringList { bridgeName });
    QVERIFY(bridgeOf(dialog));
    // As a QObject child of the web view container, the bridge is destroyed along with it.
    QCOMPARE(bridgeOf(dialog)->parent(), dialog->webViewContainer());
}

void TestShareSubDialogs::pageMethods_data()
{
    QTest::addColumn<PageMethodRow>("row");

    const QJsonObject none;
    // A default QSize is -1 by -1 and so invalid, which the test reads as no size to check.
    const QSize same;
    // Cancel and confirm each raise a signal of their own and also send the user back, so both
    // effects are expected from one call.
    QTest::newRow("contacts: cancel") << PageMethodRow { SelectContactsKind, "cancel", none,
        SIGNAL(sigCancel()), "{}", true, false, same };
    QTest::newRow("contacts: confirm") << PageMethodRow { SelectContactsKind, "confirm", none,
        SIGNAL(sigConfirm()), "{}", true, false, same };
    // Opening a child is no way back: the opener hides but raises neither the back nor the close
    // request.
    QTest::newRow("contacts: add contact") << PageMethodRow { SelectContactsKind,
        "showAddContactDlg", none, SIGNAL(sigShowAddContactDlg()), "{}", false, false, same };
    QTest::newRow("permission: select contacts") << PageMethodRow { PermissionKind,
        "selectContacts", none, SIGNAL(sigShowContactsDlg()), "{}", false, false, same };
    // What every sub-dialog page inherits from the share page.
    QTest::newRow("add contact: system") << PageMethodRow { AddContactKind, "getCurrentSys", none,
        QByteArray(), R"({"system":"win"})", false, false, same };
    // These rows have no bridge signal to wait for; their effect shows only in the dialog's own
    // signals.
    QTest::newRow("add contact: back") << PageMethodRow { AddContactKind, "backToLastDlg", none,
        QByteArray(), "{}", true, false, same };
    QTest::newRow("permission: back") << PageMethodRow { PermissionKind, "backToLastDlg", none,
        QByteArray(), "{}", true, false, same };
    QTest::newRow("contacts: close") << PageMethodRow { SelectContactsKind, "closeDlg", none,
        QByteArray(), "{}", false, true, same };
    QTest::newRow("add contact: close") << PageMethodRow { AddContactKind, "closeDlg", none,
        QByteArray(), "{}", false, true, same };
    // The page gives unscaled numbers. At a scale of 150 percent, 600 by 480 would become a dialog
    // of 900 by 720.
    QTest::newRow("permission: size") << PageMethodRow { PermissionKind, "setDlgSize",
        QJsonObject { { "width", 600 }, { "height", 480 } }, QByteArray(), "{}", false, false,
        QSize(600, 480) };
}

// Runs one page call against a loaded dialog and compares its answer, its signals and its size
// with the row. Child dialogs that a call opens are deleted with the dialog in cleanup().
void TestShareSubDialogs::pageMethods()
{
    QFETCH(PageMethodRow, row);

    KShareCommonDlg *dialog = makeDialog(row.kind, sampleRecord());
    owned << dialog;
    showLoaded(dialog);

    std::unique_ptr<QSignalSpy> bridgeSpy;
    if (!row.bridgeSignal.isEmpty()) {
        // The spy can be made only after showLoaded(), when the bridge exists. It takes the signal
        // as text because the name comes from the row.
        bridgeSpy = std::make_unique<QSignalSpy>(bridgeOf(dialog), row.bridgeSignal.constData());
        // A misspelt signature gives an invalid spy; this fails here with a clear cause and not
        // later as a count of zero.
        QVERIFY(bridgeSpy->isValid());
    }
    QSignalSpy back(dialog, &KShareCommonDlg::sigBackToLastDialog);
    QSignalSpy closeRequest(dialog, &KShareCommonDlg::sigCloseShareDialog);
    QSignalSpy finished(dialog, &QDialog::finished);

    const QString callId = callPage(dialog, row.method, row.args);

    // An answer of {} is still required to arrive: answerOf() gives Undefined for a missing or
    // failed answer, and that differs from an empty object.
    QCOMPARE(answerOf(dialog, callId),
        QJsonValue(QJsonDocument::fromJson(row.answer.toUtf8()).object()));
    if (bridgeSpy)
        QCOMPARE(bridgeSpy->count(), 1);
    // Zero is demanded where the row expects nothing, so a close that also went back, or the
    // reverse, would fail.
    QCOMPARE(back.count(), row.wentBack ? 1 : 0);
    QCOMPARE(closeRequest.count(), row.closed ? 1 : 0);
    QCOMPARE(finished.count(), row.closed ? 1 : 0);
    if (row.closed)
        QCOMPARE(finished.first().first().toInt(), 1);
    if (row.newSize.isValid())
        QCOMPARE(dialog->size(), KLiteStyle::dpiScaledSize(row.newSize));
}

void TestShareSubDialogs::updateFileInfo_data()
{
    QTest::addColumn<DialogKind>("kind");
    QTest::addColumn<QString>("fileIdOnPage");

    QTest::newRow("permission") << PermissionKind << "f-2";
    QTest::newRow("select contacts") << SelectContactsKind << "f-2";
    // The add-contact dialog stays with the record it was made with. Neither f-early nor f-2
    // reaches its page, which still reports f-1.
    QTest::newRow("add contact keeps its record") << AddContactKind << "f-1";
}

// Updates the record once before and once after the bridge exists, then asks the page which file
// it would share. Permission and contacts dialogs must give f-2, the later of the two.
void TestShareSubDialogs::updateFileInfo()
{
    QFETCH(DialogKind, kind);
    QFETCH(QString, fileIdOnPage);

    KShareCommonDlg *dialog = makeDialog(kind, sampleRecord());
    owned << dialog;
    // Before the bridge exists nothing is handed on, and nothing breaks.
    KShareFileInfo early = sampleRecord();
    early.fileId = QStringLiteral("f-early");
    dialog->updateFileInfo(early);
    showLoaded(dialog);

    KShareFileInfo changed = sampleRecord();
    changed.fileId = QStringLiteral("f-2");
    dialog->updateFileInfo(changed);

    // The page reads the bridge's record.
    const QString callId = callPage(dialog, QStringLiteral("startShareFile"));
    // If the answer is missing, each step down gives an empty value and the comparison below fails
    // on an empty id.
    const QJsonObject fileInfo = answerOf(dialog, callId).toObject().value("fileInfo").toObject();
    QCOMPARE(fileInfo.value("fileId").toString(), fileIdOnPage);
}

// Each row pairs a way to open a child with a way to leave it. Cancel and confirm must bring the
// opener back just as the page's back call does.
void TestShareSubDialogs::openAndGoBack_data()
{
    QTest::addColumn<DialogKind>("openerKind");
    QTest::addColumn<QString>("openMethod");
    QTest::addColumn<QString>("backMethod");

    QTest::newRow("permission to contacts, page back") << PermissionKind << "selectContacts"
                                                       << "backToLastDlg";
    QTest::newRow("permission to contacts, cancel") << PermissionKind << "selectContacts"
                                                    << "cancel";
    QTest::newRow("permission to contacts, confirm") << PermissionKind << "selectContacts"
                                                     << "confirm";
    QTest::newRow("contacts to add contact") << SelectContactsKind << "showAddContactDlg"
                                             << "backToLastDlg";
}

void TestShareSubDialogs::openAndGoBack()
{
    QFETCH(DialogKind, openerKind);
    QFETCH(QString, openMethod);
    QFETCH(QString, backMethod);

    KShareCommonDlg *opener = makeDialog(openerKind, sampleRecord());
    owned << opener;
    showLoaded(opener);
    // A known place away from the default one, so that the positions checked below can only come
    // from the opener.
    opener->move(300, 200);
    const QRect openerRect = opener->geometry();

    KShareCommonDlg *child = openChild(opener, openMethod);
    QVERIFY(child);
    QVERIFY(hidden(opener));
    QVERIFY(shown(child));
    // For plainHost the child stays without a parent widget; the opener still deletes it, as
    // childCreatedOnceAndReused() shows.
    QVERIFY(!child->parentWidget());
    QCOMPARE(child->fileInfo().fileId, QStringLiteral("f-1"));
    const int childWidth = child->sizeHint().width();
    // The child is centred on the opener horizontally and keeps its top edge. An opener 476 wide
    // at x 300 and a child 540 wide give 300 + 238 - 270 = 268, with y still 200.
    QCOMPARE(child->pos(),
        QPoint(openerRect.x() + openerRect.width() / 2 - childWidth / 2, openerRect.y()));

    // The child moves before it goes back; the opener comes back where the child stands.
    child->move(420, 260);
    callPage(child, backMethod);

    QVERIFY(hidden(child));
    QVERIFY(shown(opener));
    // The same rule in reverse, from the child's new place: with the same widths, 420 + 270 - 238
    // = 452, and y is 260.
    QCOMPARE(opener->pos(), QPoint(420 + childWidth / 2 - opener->width() / 2, 260));
    QCOMPARE(refreshCount(opener), 1);
    QCOMPARE(refreshCount(child), 0);
    // Going back does not end the child.
    QCOMPARE(child->result(), 0);
}

// Opens, leaves and reopens the contacts dialog, to show that the opener keeps one child and
// connects to it once.
void TestShareSubDialogs::childCreatedOnceAndReused()
{
    auto *opener = new KPermissionDlg(nullptr, sampleRecord());
    owned << opener;
    showLoaded(opener);

    KShareCommonDlg *first = openChild(opener, QStringLiteral("selectContacts"));
    QVERIFY(first);
    callPage(first, QStringLiteral("cancel"));
    // Taken after the first way back, so the difference below is what the second opening alone
    // adds.
    const int loadsBefore = DialogFixtures::pageOf(first)->loadedUrls().size();

    KShareCommonDlg *second = openChild(opener, QStringLiteral("selectContacts"));
    QCOMPARE(second, first);
    QVERIFY(shown(second));
    QVERIFY(hidden(opener));
    // Its page is loaded again on every opening.
    QCOMPARE(DialogFixtures::pageOf(second)->loadedUrls().size(), loadsBefore + 1);

    // One set of connections: one refresh per way back.
    callPage(second, QStringLiteral("confirm"));
    QVERIFY(shown(opener));
    // One refresh from cancel and one from confirm. If reopening had connected the child a second
    // time, confirm would count twice and the total would be 3.
    QCOMPARE(refreshCount(opener), 2);

    // The opener's end deletes the child with it.
    QPointer<KShareCommonDlg> child = first;
    delete opener;
    QVERIFY(child.isNull());
}

void TestShareSubDialogs::childParent_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<bool>("parented");

    QTest::newRow("office host") << officeHost << true;
    QTest::newRow("other host") << plainHost << false;
}

// Checks that only an office host makes the opener the child's parent. The call that opens the
// child may not return before the child is left, so a timer plays the child's page from within the
// running event loop.
void TestShareSubDialogs::childParent()
{
    QFETCH(QString, appName);
    QFETCH(bool, parented);

    auto *opener = new KSelectContactDlg(nullptr, sampleRecord(appName));
    owned << opener;
    // Shown without the opener's own modal loop, so that the test keeps control.
    opener->loadUrl(QString());
    opener->show();
    DialogFixtures::settle();
    DialogFixtures::pageOf(opener)->finishLoad(true);
    DialogFixtures::settle();

    // For an office host the child runs its own modal loop; going back from its page ends it.
    bool childSeen = false;
    QTimer driver;
    // The timer also fires inside the child's modal loop, where the code after the opening call
    // has not been reached yet. It polls until the child exists and is visible.
    connect(&driver, &QTimer::timeout, this, [&]() {
        KAddContactDlg *child = opener->addContactDialog();
        if (!child || !child->isVisible())
            return;
        // Stopped before the call, so that the child is sent back only once.
        driver.stop();
        childSeen = true;
        DialogFixtures::pageOf(child)->call(bridgeName, QStringLiteral("backToLastDlg"));
    });
    driver.start(10);

    // The page is called directly and not through callPage(), since for an office host this line
    // runs until the timer has sent the child back.
    DialogFixtures::pageOf(opener)->call(bridgeName, QStringLiteral("showAddContactDlg"));
    // For the other host the call above returns at once, and it is this wait that gives the timer
    // its chance.
    QTRY_VERIFY(childSeen);
    DialogFixtures::settle();

    KAddContactDlg *child = opener->addContactDialog();
    QCOMPARE(child->parentWidget(), parented ? static_cast<QWidget *>(opener) : nullptr);
    QVERIFY(hidden(child));
    QVERIFY(shown(opener));
    QCOMPARE(refreshCount(opener), 1);
}

void TestShareSubDialogs::closeTravelsUp_data()
{
    QTest::addColumn<bool>("escape");

    QTest::newRow("close from the page") << false;
    QTest::newRow("escape in the page") << true;
}

// Builds permission, contacts and add contact on top of each other, ends the innermost and expects
// the end to pass through both openers.
void TestShareSubDialogs::closeTravelsUp()
{
    QFETCH(bool, escape);

    auto *permission = new KPermissionDlg(nullptr, sampleRecord());
    owned << permission;
    showLoaded(permission);
    KShareCommonDlg *contacts = openChild(permission, QStringLiteral("selectContacts"));
    QVERIFY(contacts);
    KShareCommonDlg *add = openChild(contacts, QStringLiteral("showAddContactDlg"));
    QVERIFY(add);
    QVERIFY(hidden(permission));
    QVERIFY(hidden(contacts));

    QSignalSpy permissionDone(permission, &QDialog::finished);
    QSignalSpy contactsDone(contacts, &QDialog::finished);
    QSignalSpy addDone(add, &QDialog::finished);

    if (escape) {
        // Hands the dialog the key message its web view would report, as a key-up of Escape.
        add->onChromeWidgetWinMessage(0, KitFigures::keyUpMessage, KitFigures::escapeKey, 0);
        DialogFixtures::settle();
    } else {
        callPage(add, QStringLiteral("closeDlg"));
    }

    QCOMPARE(addDone.count(), 1);
    // Escape ends the innermost dialog with 0, while the page's close ends it with 1. The openers
    // end with 1 in both cases, as checked below.
    QCOMPARE(addDone.first().first().toInt(), escape ? 0 : 1);
    // Each opener ends once, though the close reaches it both as a request and as an end.
    QCOMPARE(contactsDone.count(), 1);
    QCOMPARE(permissionDone.count(), 1);
    QCOMPARE(contactsDone.first().first().toInt(), 1);
    QCOMPARE(permissionDone.first().first().toInt(), 1);
    QVERIFY(!add->isVisible());
    QVERIFY(!contacts->isVisible());
    QVERIFY(!permission->isVisible());
}

// Walks two levels down from the share dialog and back one level at a time. A way back must show
// and refresh the direct opener alone.
void TestShareSubDialogs::shareDialogChain()
{
    auto *share = new KNewFileShareDlg(nullptr, sampleRecord());
    owned << share;
    showLoaded(share);

    // Share page → member permission → select contacts.
    callPage(share, QStringLiteral("setPermission"));
    auto *permission = visibleDialog<KPermissionDlg>();
    QVERIFY(permission);
    DialogFixtures::pageOf(permission)->finishLoad(true);
    DialogFixtures::settle();
    QVERIFY(hidden(share));
    KShareCommonDlg *contacts = openChild(permission, QStringLiteral("selectContacts"));
    QVERIFY(contacts);
    QVERIFY(hidden(permission));
    QVERIFY(hidden(share));

    // Back from the contacts lands on the permission page, which alone is refreshed.
    callPage(contacts, QStringLiteral("cancel"));
    QVERIFY(shown(permission));
    QVERIFY(hidden(share));
    QCOMPARE(refreshCount(permission), 1);
    QCOMPARE(refreshCount(share), 0);

    callPage(permission, QStringLiteral("backToLastDlg"));
    QVERIFY(hidden(permission));
    QVERIFY(shown(share));
    QCOMPARE(refreshCount(share), 1);

    // The share page's own contacts dialog is not the permission dialog's.
    callPage(share, QStringLiteral("selectContacts"));
    // The permission dialog's contacts dialog still exists at this point but is hidden, so the
    // visible one can only be the share dialog's.
    auto *ownContacts = visibleDialog<KSelectContactDlg>();
    QVERIFY(ownContacts);
    QVERIFY(ownContacts != contacts);
    DialogFixtures::pageOf(ownContacts)->finishLoad(true);
    DialogFixtures::settle();
    callPage(ownContacts, QStringLiteral("confirm"));
    QVERIFY(shown(share));
    // The count goes on from the earlier return from the permission page: 1 and 1 make 2.
    QCOMPARE(refreshCount(share), 2);
}

void TestShareSubDialogs::closeFromAddContactEndsShareDialog()
{
    auto *share = new KNewFileShareDlg(nullptr, sampleRecord());
    owned << share;
    showLoaded(share);
    QSignalSpy shareDone(share, &QDialog::finished);

    callPage(share, QStringLiteral("selectContacts"));
    auto *contacts = visibleDialog<KSelectContactDlg>();
    QVERIFY(contacts);
    DialogFixtures::pageOf(contacts)->finishLoad(true);
    DialogFixtures::settle();
    KShareCommonDlg *add = openChild(contacts, QStringLiteral("showAddContactDlg"));
    QVERIFY(add);
    // Opening the dialogs may have posted events and sent requests. Clearing them here leaves only
    // what the close itself causes.
    KDcInfoC::clearPostedEvents();
    peer->clear();

    callPage(add, QStringLiteral("closeDlg"));

    // The share dialog's close path runs once: one close event, one metadata update, one end.
    QCOMPARE(DialogFixtures::eventsNamed(QStringLiteral("cloud_sharekweb_close")).size(), 1);
    QCOMPARE(peer->requestsOf(QStringLiteral("updataFileMetadata")).size(), 1);
    QCOMPARE(shareDone.count(), 1);
    QCOMPARE(shareDone.first().first().toInt(), 1);
    // All three levels must be gone, though the close was asked for in the innermost page alone.
    QVERIFY(!share->isVisible());
    QVERIFY(!contacts->isVisible());
    QVERIFY(!add->isVisible());
}

// Both lines are needed: the macro supplies main() with an application object, and the class sits
// in a source file, so its generated meta-object code has to be included here.
QTEST_MAIN(TestShareSubDialogs)
#include "tst_sharesubdialogs.moc"
