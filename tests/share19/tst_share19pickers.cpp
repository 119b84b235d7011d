/*
 * Drives two share pickers, the friend picker and the add-contacts picker, against a fake web
 * page, so no real page has to render. A test opens a dialog, plays the page's part by calling the
 * "share2019" object or crashing the renderer, then checks the resulting signal, answer, URL or
 * position. The dialogs live in two guarded pointers shared by the test methods and are destroyed
 * after every data row. The fake page is reached through the friend dialog, so that dialog has to
 * be opened before anything talks to it.
 */
#include "share19/kaddcontactsdlg.h"
#include "share19/kaddcontactswebwidget.h"
#include "share19/kshare19frienddlg.h"
#include "share19/kshare19friendwebwidget.h"
#include "share19/ksharelinkinfo.h"

#include "support/pagefixtures.h"
#include "support/signedinhome.h"

#include "core/uihelpers.h"

#include "hux/korvixcloudsettings.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Builds a group record with two members: "u-7", who counts as the signed-in user in these tests,
// and Ann. Only the group status varies, so differences between rows come from it alone.
KShareLinkInfo recordWith(const QString &groupStatus)
{
    KShareLinkInfo info;
    info.groupId = QStringLiteral("g1");
    info.groupName = QStringLiteral("Team");
    info.groupStatus = groupStatus;
    info.members
        = { { "u-7", "Me", "", "write" }, { "7002", "Ann", "https://a.example/1", "read" } };
    return info;
}

// Text that fails to parse, or whose top level is no array, becomes an empty array without an
// error, so a typo in a data row would look like an empty member list.
QJsonValue jsonOf(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

} // namespace

class TestShare19Pickers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void okChoiceFillsTheLists_data();
    void okChoiceFillsTheLists();
    void friendInfoForThePage_data();
    void friendInfoForThePage();
    void friendPageUrl_data();
    void friendPageUrl();
    void addContactsPageIsTheAddRoute();
    void crashesReloadFourTimes();
    void pickerStaysOnTheScreens_data();
    void pickerStaysOnTheScreens();

private:
    KShare19FriendDlg *openFriend(const KShareLinkInfo &info = KShareLinkInfo());
    KxFakeWebPage *friendPage() const;

    // Guarded pointers turn null when the dialog is destroyed, whoever destroys it, so cleanup can
    // delete them without a double free.
    QPointer<KShare19FriendDlg> friendDlg;
    QPointer<KAddContactsDlg> addDlg;
};

void TestShare19Pickers::init()
{
    QVERIFY(SignedInHome::reset());
}

// Runs after each data row, even when a failed check returned early from the test, which is why
// the tests don't delete their dialogs themselves. A picker the row didn't open is null here, and
// deleting null does nothing.
void TestShare19Pickers::cleanup()
{
    delete friendDlg.data();
    delete addDlg.data();
}

// Everything the page may ask for is set before the dialog is shown, and the load is then reported
// as successful by hand. On return the picker is ready for calls from the page.
KShare19FriendDlg *TestShare19Pickers::openFriend(const KShareLinkInfo &info)
{
    friendDlg = new KShare19FriendDlg(nullptr);
    // The caller's record is gone before the picker builds its page.
    auto callersRecord = std::make_unique<KShareLinkInfo>(info);
    // The dialog has to take what it needs from the record during this call, because the pointer
    // dangles after the next statement.
    friendDlg->setLinkInfo(callersRecord.get());
    callersRecord.reset();
    friendDlg->setOkText(QStringLiteral("Create share"));
    friendDlg->setFileInfo(
        QStringLiteral("plan"), QStringLiteral("no share"), QStringLiteral("data:,"));
    friendDlg->show();
    friendPage()->finishLoad(true);
    return friendDlg;
}

// Dereferences the dialog unchecked, so call it only after openFriend has created one.
KxFakeWebPage *TestShare19Pickers::friendPage() const
{
    return friendDlg->webWidget()->webViewContainer()->fakePage();
}

void TestShare19Pickers::okChoiceFillsTheLists_data()
{
    QTest::addColumn<QJsonValue>("members");
    QTest::addColumn<QStringList>("removeIds");
    QTest::addColumn<QStringList>("readIds");
    QTest::addColumn<QStringList>("writeIds");

    // The permission match is case-sensitive: "Write" for id 13 isn't "write", so it lands in the
    // read list.
    QTest::newRow("new members by permission")
        << jsonOf(R"([{"userid":"11","permission":"read"},{"userid":"12","permission":"write"},
                     {"userid":"13","permission":"Write"}])")
        << QStringList() << QStringList { "11", "13" } << QStringList { "12" };
    // A changed member is removed and added again, so 22 appears in both the remove and write
    // lists. A deleted one is only removed, and a kept one, 23, appears nowhere even though it
    // carries a permission.
    QTest::newRow("existing members removed or changed")
        << jsonOf(R"([{"userid":"21","status":"delete","origin":true},
                     {"userid":"22","status":"modify","permission":"write","origin":true},
                     {"userid":"23","status":"keep","permission":"write","origin":true}])")
        << QStringList { "21", "22" } << QStringList() << QStringList { "22" };
    // The bare string "31" is skipped too, since an entry must be an object with a userid. Id 32
    // names no permission and falls to the read list.
    QTest::newRow("ids that are no positive number are skipped")
        << jsonOf(R"([{"userid":"0"},{"userid":""},{"userid":"abc"},"31",{"userid":"32"}])")
        << QStringList() << QStringList { "32" } << QStringList();
    // The value is a string that merely looks like a list. It isn't parsed, yet the signal is
    // still expected.
    QTest::newRow("not a list gives three empty lists")
        << QJsonValue(QStringLiteral("[]")) << QStringList() << QStringList() << QStringList();
}

void TestShare19Pickers::okChoiceFillsTheLists()
{
    QFETCH(QJsonValue, members);
    KShare19FriendDlg *dlg = openFriend();
    // The spy must be connected before the page's call, or a signal sent during that call would be
    // missed.
    QSignalSpy ok(dlg, &KShare19FriendDlg::okBtnClick);
    friendPage()->call(QStringLiteral("share2019"), QStringLiteral("okButtonClick"),
        QJsonObject { { QStringLiteral("link_members"), members } });
    // Waits with the event loop running, so the signal may arrive after the call returns. Its
    // arguments are the ids to remove, to read and to write, in that order.
    QTRY_COMPARE(ok.count(), 1);
    QTEST(ok.at(0).at(0).toStringList(), "removeIds");
    QTEST(ok.at(0).at(1).toStringList(), "readIds");
    QTEST(ok.at(0).at(2).toStringList(), "writeIds");
}

void TestShare19Pickers::friendInfoForThePage_data()
{
    QTest::addColumn<QString>("groupStatus");
    QTest::addColumn<bool>("teamKeys");
    QTest::newRow("group") << "normal" << true;
    QTest::newRow("other letter case is no group") << "Normal" << false;
}

void TestShare19Pickers::friendInfoForThePage()
{
    QFETCH(QString, groupStatus);
    openFriend(recordWith(groupStatus));
    const QString callId
        = friendPage()->call(QStringLiteral("share2019"), QStringLiteral("getCurrentFriendInfo"));
    // An undefined value means the page has no answer yet, so this polls until one arrives for
    // this call id.
    QTRY_VERIFY(!PageFixtures::singleAnswer(friendPage(), callId).isUndefined());
    const QJsonObject answer = PageFixtures::singleAnswer(friendPage(), callId).toObject();
    QCOMPARE(answer.value("callstatus").toString(), QStringLiteral("ok"));
    const QJsonObject info = answer.value("result").toObject();
    QCOMPARE(info.value("ok_btn_text").toString(), QStringLiteral("Create share"));
    QCOMPARE(info.value("title").toString(), QStringLiteral("plan"));
    QVERIFY(info.value("isLogined").toBool());
    QFETCH(bool, teamKeys);
    // Both team keys appear or disappear together, depending on whether the status is exactly
    // "normal".
    QCOMPARE(info.contains("teamName"), teamKeys);
    QCOMPARE(info.contains("groupId"), teamKeys);
    // The user's own entry is left out.
    const QString expected = "[{\"avatar\":\"https://a.example/"
                             "1\",\"id\":\"7002\",\"name\":\"Ann\",\"permission\":\"read\"}]";
    // The list travels as JSON text inside a string, so it is compared character by character.
    // QJsonObject keeps its keys sorted, which makes the order avatar, id, name, permission
    // stable.
    QCOMPARE(info.value("link_members").toString(), expected);
}

void TestShare19Pickers::friendPageUrl_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("used");
    QTest::newRow("none") << "" << false;
    QTest::newRow("a cloud page") << "https://drive.orvix.example/contacts" << true;
    QTest::newRow("another site") << "https://contacts.example.net/" << false;
}

void TestShare19Pickers::friendPageUrl()
{
    QFETCH(QString, setting);
    {
        // The setting has to be stored before the picker opens, because the URL is read right
        // after that.
        hux::KOrvixCloudSettings settings;
        settings.setValue(QStringLiteral("share2019/KShare2019FriendUrl"), setting);
    }
    openFriend();
    const QUrl loaded = friendDlg->webWidget()->webViewContainer()->loadedUrl();
    QFETCH(bool, used);
    if (used) {
        QCOMPARE(loaded, QUrl(setting));
    } else {
        // A setting that isn't used must fall back to the local page instead of leaving the picker
        // blank.
        QVERIFY2(loaded.isLocalFile(), qPrintable(loaded.toString()));
        QVERIFY(loaded.path().endsWith(
            QLatin1String("/mui/default/res/kshare19/web/share-contact.html")));
    }
}

void TestShare19Pickers::addContactsPageIsTheAddRoute()
{
    addDlg = new KAddContactsDlg(nullptr);
    addDlg->show();
    const QUrl loaded = addDlg->webWidget()->webViewContainer()->loadedUrl();
    QVERIFY(loaded.isLocalFile());
    // The add picker loads the same HTML file as the friend picker's local page; the fragment
    // selects the view. QUrl::path() leaves the fragment out, so the file name can still be
    // matched at the end.
    QCOMPARE(loaded.fragment(), QStringLiteral("/add"));
    QVERIFY(loaded.path().endsWith(QLatin1String("/share-contact.html")));
}

void TestShare19Pickers::crashesReloadFourTimes()
{
    openFriend();
    for (int crash = 1; crash <= 5; ++crash) {
        friendPage()->crashRenderProcess();
        // The count runs 1, 2, 3, 4, 4: the fifth crash no longer reloads. No load is finished
        // between crashes, so they count as consecutive.
        QCOMPARE(friendDlg->webWidget()->crashReloadCount(), qMin(crash, 4));
    }
    // One initial load plus four reloads.
    QCOMPARE(friendPage()->loadedUrls().size(), 5);
}

void TestShare19Pickers::pickerStaysOnTheScreens_data()
{
    QTest::addColumn<QRect>("reference");
    QTest::addColumn<bool>("centred");

    // The native dialog is narrower than its pickers: placed by a screen's edge, a picker
    // centred over it would stand out beyond that edge.
    const QRect area = screensAvailableArea();
    const QSize dialog(460, 480);
    QTest::newRow("dialog in the middle")
        << QRect(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2), dialog) << true;
    QTest::newRow("dialog at the left edge") << QRect(area.topLeft(), dialog) << false;
    // QRect::right() is left + width - 1, hence the + 1. In an area spanning x 0 to 1919, the
    // dialog starts at 1460 and ends exactly at 1919.
    QTest::newRow("dialog at the right edge")
        << QRect(QPoint(area.right() - dialog.width() + 1, area.top()), dialog) << false;
    // With its top 100 pixels above the last row, 101 of the dialog's 480 rows are inside the area
    // and 379 hang below it.
    QTest::newRow("dialog partly below the screens")
        << QRect(QPoint(area.left() + 20, area.bottom() - 100), dialog) << false;
}

void TestShare19Pickers::pickerStaysOnTheScreens()
{
    QFETCH(QRect, reference);
    QFETCH(bool, centred);
    const QRect area = screensAvailableArea();
    QVERIFY(!area.isEmpty());

    friendDlg = new KShare19FriendDlg(nullptr);
    addDlg = new KAddContactsDlg(nullptr);
    // The casts give both pickers the common base type, which the braced list needs to be
    // iterated.
    for (KShare19PickerDlg *picker : { static_cast<KShare19PickerDlg *>(friendDlg.data()),
             static_cast<KShare19PickerDlg *>(addDlg.data()) }) {
        // Guards the test itself: a picker no wider than the dialog would fit at the edges without
        // being moved.
        QVERIFY(picker->sizeHint().width() > reference.width());
        picker->placeOver(reference);
        // The pickers are never shown here, so the size hint stands in for the final size.
        const QRect placed(picker->pos(), picker->sizeHint());
        QVERIFY2(area.contains(placed),
            qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5,%6 %7x%8")
                           .arg(placed.x())
                           .arg(placed.y())
                           .arg(placed.width())
                           .arg(placed.height())
                           .arg(area.x())
                           .arg(area.y())
                           .arg(area.width())
                           .arg(area.height())));
        if (centred) {
            // One pixel of slack allows for integer rounding of centres when the two widths differ
            // by an odd number. Only the horizontal axis is centred; the tops must line up
            // exactly.
            QVERIFY(qAbs(placed.center().x() - reference.center().x()) <= 1);
            QCOMPARE(placed.top(), reference.top());
        }
    }
}

int main(int argc, char **argv)
{
    // The application object comes first because the dialogs need one, and the domain manager is
    // attached before any test runs. The exit code is the result of qExec, which is zero only when
    // no test failed.
    KCoreApplication application(argc, argv);
    KDomainMgr domains;
    application.setDomainMgr(&domains);
    TestShare19Pickers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_share19pickers.moc"
