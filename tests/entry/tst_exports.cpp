/*
 * Calls the share exports while logged out and checks how their arguments are turned into a stored
 * request. The single MarloSetUp instance holds that request as a kind, a code and the parameters,
 * and the tests read it back directly or through the record or folder dialog made from it. Table
 * rows cover defaults, malformed values and the precedence between type, source and process. The
 * last test logs in, to show that only the latest stored request is carried out.
 */
#include "setupfixture.h"

#include "entry/marlosetup.h"
#include "foldershare/kfoldersharedlg20.h"
#include "nuboipc/nuboipcrecords.h"

#include "nubo_types.h"

#include <QtTest>

using StringMap = QMap<QString, QString>;

namespace {

struct FolderShareRow
{
    // The export's type and source arguments.
    QString type;
    // More than a label: a prefix or separator in this text can change the process the dialog
    // reports.
    QString source;
    // The "process" parameter; empty: the export without parameters.
    QString process;
    // The request code the type gives.
    int code;
    // What the folder dialog reports.
    QString pageProcess;
    // This and the template id come from the parameter map, so they stay empty in the rows that
    // use the export without parameters.
    QString pageType;
    QString templateId;
};

// The map holds plain text as the host passes it; the other fields are the typed values expected
// after parsing.
struct CommonParametersRow
{
    StringMap params;
    // What the stored record reads from them.
    qint64 fileSize;
    qint64 lastModifyTime;
    // Checked on the set-up object itself, while the other values are checked on the record it
    // fills.
    bool firstShowSetting;
    QString tabId;
    // True unless the host says otherwise, so a missing key and an empty value give different
    // results.
    bool manualUpload;
};

} // namespace

Q_DECLARE_METATYPE(FolderShareRow)
Q_DECLARE_METATYPE(CommonParametersRow)

// The exports as the host calls them, while the user is logged out: each call stores its request
// and asks for the login, so what the export stored can be read before any dialog opens.
class TestExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void featureList_data();
    void featureList();
    void folderShareTypeAndProcess_data();
    void folderShareTypeAndProcess();
    void createdFolderRequestOpensItsFolder();
    void commonParameters_data();
    void commonParameters();
    void sentToShareFolderSwitchedOff();
    void latestCallWins();

private:
    // Returns null if no dialog has the id. The caller does not own the result.
    static KFolderShareDlg20 *folderDialog(const QString &fileId);

    SetUpFixture *fixture = nullptr;
};

void TestExports::initTestCase()
{
    fixture = new SetUpFixture;
    SetUpFixture::logOut();
}

void TestExports::cleanup()
{
    SetUpFixture::closeAll();
    fixture->peer.clear();
}

// Goes through the top-level widgets, which include hidden ones, because the dialog already exists
// while its request still waits for the login.
KFolderShareDlg20 *TestExports::folderDialog(const QString &fileId)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<KFolderShareDlg20 *>(widget);
        if (dialog && dialog->fileInfo().fileId == fileId)
            return dialog;
    }
    return nullptr;
}

void TestExports::featureList_data()
{
    QTest::addColumn<QString>("feature");
    QTest::addColumn<bool>("known");
    const QStringList known { "createShareFolder", "createNseShareFolder", "allowShareFileExtData",
        "showFileSharingDlgCommon", "showUserIdentityVerifyDialog", "create_sharefolder_sendfile",
        "showCreateSharingFolderSendFileDlg", "newInviteMemberPage", "showTransferSharedFolderDlg",
        "send_to_sharefolder", "createPreloadSharedlg" };
    for (const QString &name : known)
        QTest::newRow(qPrintable(name)) << name << true;
    // Names are matched exactly. The known feature is spelled createPreloadSharedlg with a small
    // d, so this near twin must be refused.
    QTest::newRow("export name, capital D") << "createPreloadShareDlg" << false;
    QTest::newRow("other case") << "CreateShareFolder" << false;
    QTest::newRow("empty") << "" << false;
    // The trailing space is not trimmed away.
    QTest::newRow("with space") << "createShareFolder " << false;
}

void TestExports::featureList()
{
    QFETCH(QString, feature);
    QFETCH(bool, known);
    QCOMPARE(getFeature(feature), known);
}

// The reported process is decided in steps: text before the separator in source wins, then a
// process parameter, and without either the type together with the source gives it. So
// "s_nubosharefolder_x" with "proc" reports "s", while "menu" with "proc" reports "proc".
void TestExports::folderShareTypeAndProcess_data()
{
    QTest::addColumn<FolderShareRow>("row");

    QTest::newRow("share") << FolderShareRow { "share", "menu", "", 0, "change", "", "" };
    QTest::newRow("setting") << FolderShareRow { "setting", "menu", "", 1, "", "", "" };
    QTest::newRow("invite") << FolderShareRow { "invite_member", "menu", "", 2, "invite", "", "" };
    QTest::newRow("invite from new page")
        << FolderShareRow { "invite_member", "new_page", "", 2, "create", "", "" };
    // Only a source that begins with sendasshare_ turns "invite" into "create"; the next row has
    // the same text further in and stays "invite".
    QTest::newRow("invite sendasshare_ first")
        << FolderShareRow { "invite_member", "sendasshare_doc", "", 2, "create", "", "" };
    QTest::newRow("invite sendasshare_ later")
        << FolderShareRow { "invite_member", "x_sendasshare_doc", "", 2, "invite", "", "" };
    QTest::newRow("manage") << FolderShareRow { "manage_member", "menu", "", 6, "", "", "" };
    // Types are case-sensitive. An unmatched one is no error but falls back to code 2, the invite
    // page.
    QTest::newRow("manage in capitals")
        << FolderShareRow { "MANAGE_MEMBER", "menu", "", 2, "invite", "", "" };
    QTest::newRow("unknown type") << FolderShareRow { "other", "menu", "", 2, "invite", "", "" };
    QTest::newRow("separator splits")
        << FolderShareRow { "invite_member", "abc_nubosharefolder_def", "", 2, "abc", "", "" };
    // With nothing in front of the separator there is no process to take, so the default of the
    // type applies.
    QTest::newRow("separator at start")
        << FolderShareRow { "invite_member", "_nubosharefolder_def", "", 2, "invite", "", "" };
    QTest::newRow("process given")
        << FolderShareRow { "share", "menu", "proc", 0, "proc", "t", "m" };
    QTest::newRow("process given, separator wins")
        << FolderShareRow { "share", "s_nubosharefolder_x", "proc", 0, "s", "t", "m" };
}

// The row's process decides which way in is used: the plain export, or the set-up call with a
// parameter map. Both have to return 0 and leave the same kind of pending request.
void TestExports::folderShareTypeAndProcess()
{
    QFETCH(FolderShareRow, row);

    const QString fileId = QStringLiteral("folder-%1").arg(QTest::currentDataTag());
    if (row.process.isEmpty()) {
        QCOMPARE(showFolderSharingDlg20Plus(nullptr, fileId, "g1", "lg1", "Folder", "/tmp/Folder",
                     SetUpFixture::appName, row.source, row.type),
            0);
    } else {
        QMap<QString, QString> params { { "source", row.source }, { "process", row.process },
            { "type", "t" }, { "moban_id", "m" } };
        QCOMPARE(MarloSetUp::instance()->requestFolderShare20Plus(nullptr, fileId, "g1", "lg1",
                     "Folder", "/tmp/Folder", SetUpFixture::appName, params, row.type),
            0);
    }

    MarloSetUp *setUp = MarloSetUp::instance();
    QCOMPARE(int(setUp->requestKind()), 2);
    QCOMPARE(int(setUp->requestCode()), row.code);
    QVERIFY(setUp->isRequestPending());

    KFolderShareDlg20 *dialog = folderDialog(fileId);
    QVERIFY(dialog);
    QCOMPARE(dialog->pageType(), row.code);
    QCOMPARE(dialog->reportProcess, row.pageProcess);
    QCOMPARE(dialog->reportType, row.pageType);
    QCOMPARE(dialog->reportMobanId, row.templateId);
    // The group id g1 was passed in the call, yet it must not turn up in the report.
    QCOMPARE(dialog->reportGroupId, QString());
    // The source is reported whole, even when its first part was split off as the process.
    QCOMPARE(dialog->reportSource, row.source);
    QCOMPARE(dialog->source, row.source);
}

// The share-folder pages hand over the folder they have just created.
void TestExports::createdFolderRequestOpensItsFolder()
{
    // The link group and the group have different values, lg9 and g9, so mixing them up on the way
    // to the dialog would be noticed.
    const KCreatedFolderInfo folder { "created-1", "lg9", "g9", "Field Team" };
    const QMap<QString, QString> params { { "process", "create" }, { "source", "tmpl" } };
    QCOMPARE(MarloSetUp::instance()->requestFolderShare20Plus(
                 0, folder, QString(), SetUpFixture::appName, params, "invite_member"),
        0);

    MarloSetUp *setUp = MarloSetUp::instance();
    QCOMPARE(int(setUp->requestKind()), 2);
    QCOMPARE(int(setUp->requestCode()), 2);
    KFolderShareDlg20 *dialog = folderDialog(folder.folderId);
    QVERIFY(dialog);
    QCOMPARE(dialog->fileInfo().groupId, folder.groupId);
    QCOMPARE(dialog->fileInfo().linkGroupId, folder.linkGroupId);
    QCOMPARE(dialog->fileInfo().fileName, folder.name);
    QCOMPARE(dialog->reportProcess, QStringLiteral("create"));
}

// The base map has the text parameters but none of the five optional keys, so each row shows what
// its own additions change against the defaults.
void TestExports::commonParameters_data()
{
    QTest::addColumn<CommonParametersRow>("row");

    const QMap<QString, QString> base { { "fileId", "c1" }, { "fileName", "a.docx" },
        { "filePath", "/tmp/a.docx" }, { "appName", "marlo-test" }, { "source", "panel" },
        { "sharePageType", "link" }, { "extData", "{\"hwnd\":7}" } };
    // Works on a copy, so base stays as it is for the next row.
    auto with = [&base](const QMap<QString, QString> &extra) {
        QMap<QString, QString> params = base;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            params.insert(it.key(), it.value());
        return params;
    };

    QTest::newRow("all given") << CommonParametersRow {
        with({ { "fileSize", "1024" }, { "lastModifyTime", "77" }, { "firstShowSetting", "1" },
            { "tabId", "5" }, { "manualUpload", "false" } }),
        1024, 77, true, "5", false
    };
    QTest::newRow("absent keys") << CommonParametersRow { base, 0, 0, false, "0", true };
    // A number counts only if the whole text is one: "12kb" gives 0, not 12. The tab id falls back
    // to "0" in the same way.
    QTest::newRow("not numbers") << CommonParametersRow {
        with({ { "fileSize", "12kb" }, { "lastModifyTime", "x" }, { "tabId", "t" },
            { "firstShowSetting", "yes" } }),
        0, 0, false, "0", true
    };
    // Only values above zero switch it on: -1 gives false, and 2 in the next row gives true.
    QTest::newRow("negative show setting")
        << CommonParametersRow { with({ { "firstShowSetting", "-1" } }), 0, 0, false, "0", true };
    QTest::newRow("show setting above one")
        << CommonParametersRow { with({ { "firstShowSetting", "2" } }), 0, 0, true, "0", true };
    // A key that is present but empty means false, although leaving the key out means true.
    QTest::newRow("manual upload empty")
        << CommonParametersRow { with({ { "manualUpload", "" } }), 0, 0, false, "0", false };
    QTest::newRow("manual upload 0")
        << CommonParametersRow { with({ { "manualUpload", "0" } }), 0, 0, false, "0", false };
    QTest::newRow("manual upload FALSE")
        << CommonParametersRow { with({ { "manualUpload", "FALSE" } }), 0, 0, false, "0", false };
    // Text other than empty, "0" or "false" in any case tested here keeps the upload manual.
    QTest::newRow("manual upload other text")
        << CommonParametersRow { with({ { "manualUpload", "yes" } }), 0, 0, false, "0", true };
    // 8589934592 is 2 to the power of 33, so a size squeezed through a 32-bit integer would be
    // lost.
    QTest::newRow("large size") << CommonParametersRow { with({ { "fileSize", "8589934592" } }),
        8589934592LL, 0, false, "0", true };
}

void TestExports::commonParameters()
{
    QFETCH(CommonParametersRow, row);

    QCOMPARE(showFileSharingDlgCommon(nullptr, row.params), 0);
    MarloSetUp *setUp = MarloSetUp::instance();
    QCOMPARE(int(setUp->requestKind()), 1);
    QCOMPARE(int(setUp->requestCode()), 0);
    QCOMPARE(setUp->requestFirstShowSetting(), row.firstShowSetting);

    KShareFileInfo record;
    // The record can be read right after the export returns, with no login or reply needed.
    setUp->makeShareFileInfo(record);
    QCOMPARE(record.fileId, QStringLiteral("c1"));
    QCOMPARE(record.fileName, QStringLiteral("a.docx"));
    QCOMPARE(record.filePath, QStringLiteral("/tmp/a.docx"));
    QCOMPARE(record.appName, QStringLiteral("marlo-test"));
    QCOMPARE(record.source, QStringLiteral("panel"));
    QCOMPARE(record.sharePageType, QStringLiteral("link"));
    // The extra data is handed on as text, with its JSON unparsed.
    QCOMPARE(record.extData, QStringLiteral("{\"hwnd\":7}"));
    QCOMPARE(record.fileSize, row.fileSize);
    QCOMPARE(record.lastModifyTime, row.lastModifyTime);
    QCOMPARE(record.tabId, row.tabId);
    QCOMPARE(record.manualUpload, row.manualUpload);
}

// With the flag off the second export still returns 0 but must do nothing. The first call stores
// code 4 beforehand, so an overwritten request would show as a different code.
void TestExports::sentToShareFolderSwitchedOff()
{
    SetUpFixture::writeCloudSetting("usercenter", "sentToShareFolderShowFlag", "false");
    QCOMPARE(showCreateSharingFolderDlg(nullptr, "p1", "menu"), 0);
    QCOMPARE(int(MarloSetUp::instance()->requestCode()), 4);
    // Taken after the first call, which asks for the login itself; only a further request would
    // then change the count.
    const int logins = fixture->loginRequests();

    QCOMPARE(showHasBeenSentToShareFolderDlg("s1", "lg1", "a.docx", "Sent"), 0);
    QCOMPARE(int(MarloSetUp::instance()->requestCode()), 4);
    QCOMPARE(fixture->loginRequests(), logins);
    SetUpFixture::writeCloudSetting("usercenter", "sentToShareFolderShowFlag", QVariant());
}

// Two documents are requested before the login, and only the second may reach the cloud process
// afterwards.
void TestExports::latestCallWins()
{
    QCOMPARE(showFileSharingDlg(nullptr, "", "first.docx", "/tmp/first.docx", SetUpFixture::appName,
                 10, 20, false, 1, ""),
        0);
    QCOMPARE(showFileSharingDlg(nullptr, "", "second.docx", "/tmp/second.docx",
                 SetUpFixture::appName, 30, 40, false, 2, ""),
        0);
    // Every call while logged out asks for the login page again.
    QCOMPARE(fixture->loginRequests(), 2);
    QVERIFY(fixture->requestsOf("getMethodList").isEmpty());

    SetUpFixture::logIn();
    // The waiting request is resumed by this event; logIn() alone only changes the state that is
    // then found.
    fixture->peer.emitEvent("LoginStatusChange");
    QVERIFY(fixture->waitForMethod("getMethodList"));
    NuboIpcResult methods;
    methods.values.push_back("getRoamingFileStateEx(fileId)");
    fixture->peer.reply(fixture->requestsOf("getMethodList").first(), true, methods);

    QVERIFY(fixture->waitForMethod("getFileIdByFilePath"));
    QTest::qWait(50); // Proves that no second method-list request follows.
    QCOMPARE(fixture->requestsOf("getMethodList").size(), 1);
    const QList<FakeNuboPeer::Request> lookups = fixture->requestsOf("getFileIdByFilePath");
    QCOMPARE(lookups.size(), 1);
    const auto arg = fixture->peer.decode<orvix::nubo::GetFileIdByFilePathArg>(lookups.first());
    QCOMPARE(QString::fromStdString(arg.currentFilePath), QStringLiteral("/tmp/second.docx"));
    // The other tests of this class expect a logged-out user, so the state is put back.
    SetUpFixture::logOut();
}

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
