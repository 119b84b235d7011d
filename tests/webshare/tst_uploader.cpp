/*
 * Tests the uploader that gets a local document into the cloud before it is shared. FakeNuboPeer
 * plays the cloud process and SaveDialogPeer its save dialog, so a case scripts the outcome first,
 * then calls start(), answers the roaming-mode question and waits for the uploader to delete
 * itself. The uploader reports success through a finished signal, which start() collects in
 * finishedRecords and finishedSizes; an end without that signal leaves both lists empty. The host
 * settings and the login record outlast a case, so tests that change them put them back.
 */
#include "webshare/knewfileshareuploader.h"
#include "support/fakenubopeer.h"

#include "core/ksharefileinfo.h"
#include "ipc/knuboipcclient.h"
#include "nuboipc/nuboipc.h"
#include "services/modalchannel/kwindowmodal.h"
#include "ui/kit/ktoast.h"
#include "win/hosthome.h"
#include "zeqlite/knuboipclogincache.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

#include "nubo_types.h"

namespace {

// A missing key reads like an empty text, because a null and an empty QString compare equal.
// Looking up with find() keeps the map unchanged, as its const type requires.
QString argValue(const orvix::nubo::NuboIpcArg &arg, const char *key)
{
    const auto it = arg.argMap.find(key);
    return it == arg.argMap.end() ? QString() : QString::fromStdString(it->second);
}

// Builds the result in the form the uploader asks for with base64Result: compact JSON, then
// base64. Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
QString base64Json(const QJsonObject &object)
{
    return QString::fromLatin1(QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64());
}

// How the cloud process's save-to-cloud dialog ends its pair with the owner window.
enum class DialogEnd {
    // The dialog is closed while still alive, so its result text can be fetched.
    Closed,
    // The dialog is deleted without being closed; even a good result text then counts for nothing.
    Destroyed,
    // No dialog is made. The uploader goes on waiting, which suits tests that look only at the
    // request, but they must delete it themselves.
    NeverPaired,
};

// One scripted save and what must come of it: a finished signal, a switch request to the editor,
// or neither.
struct SaveResultRow
{
    QString appName;
    // The document is on disk; otherwise it names a file that does not exist.
    bool fileExists;
    DialogEnd end;
    // The save dialog's result text.
    QString result;
    // Empty: no finished signal.
    QString expectedFileId;
    // Where the save result has no name, this is the name the record started with.
    QString expectedName;
    // "unsaved": the document's own path.
    QString expectedPath;
    // Whether the editor is told to switch to the cloud document.
    bool switchSent;
};

} // namespace

Q_DECLARE_METATYPE(DialogEnd)
Q_DECLARE_METATYPE(SaveResultRow)

// Plays the cloud process's side of "showSaveToCloudDlg": a dialog of its own, paired over the
// modal-window channel the request names, which then closes with the scripted result.
class SaveDialogPeer : public QObject
{
    Q_OBJECT
public:
    // Registers the handler once. It reads end and result when the request arrives, so a test sets
    // both before it answers the roaming-mode question.
    explicit SaveDialogPeer(FakeNuboPeer &peer)
    {
        peer.onMethod(QStringLiteral("showSaveToCloudDlg"),
            [this](FakeNuboPeer &p, const FakeNuboPeer::Request &request) {
                const auto arg = p.decode<orvix::nubo::NuboIpcArg>(request);
                // The extra parameters are JSON text inside one argument of the request; the
                // channel name for the pairing is found there.
                extra = QJsonDocument::fromJson(argValue(arg, "extraParamStr").toUtf8()).object();
                args = arg;
                // Counted before the early return, so tests can wait for the request even when no
                // dialog follows.
                ++shown;
                if (end == DialogEnd::NeverPaired)
                    return;
                const QString name = extra.value(QStringLiteral("connectName")).toString();
                dialog = new QDialog;
                // The callback gets its own copy, so changing result later does not alter a dialog
                // that is already up.
                const QString text = result;
                // A failure is only noted here, since a QVERIFY inside this handler could not end
                // the test function; saveResult() checks the flag.
                if (!KWindowModal::instance()->addClientWidget(
                        dialog, name, [text] { return text; }, 3000, true))
                    pairingFailed = true;
                dialog->show();
                // The dialog ends from the event loop and not inside the request handler, after it
                // has been up for a moment. With this as context the timer is dropped if the peer
                // goes first.
                QTimer::singleShot(50, this, [this] {
                    if (!dialog)
                        return;
                    if (end == DialogEnd::Closed) {
                        dialog->close();
                        // Deleted later and not at once, so that handling of the close can finish
                        // while the dialog still exists.
                        dialog->deleteLater();
                    } else {
                        delete dialog.data();
                    }
                });
            });
    }

    QString result;
    DialogEnd end = DialogEnd::Closed;
    // Extra parameters of the latest request; like args, they are overwritten by the next one.
    QJsonObject extra;
    orvix::nubo::NuboIpcArg args;
    int shown = 0;
    bool pairingFailed = false;
    // Becomes null once the dialog is deleted, by whichever way it ends; cleanup() waits for that.
    QPointer<QDialog> dialog;
};

class TestUploader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void finishesWithoutUpload_data();
    void finishesWithoutUpload();
    void roamingMode_data();
    void roamingMode();
    void roamingModeNotTold_data();
    void roamingModeNotTold();
    void saveRequest_data();
    void saveRequest();
    void saveResult_data();
    void saveResult();
    void hiddenOwnerGoesWithUploader();
    void endsWhenTheSaveRequestCannotBeSent();
    void refusedSaveIsShown_data();
    void refusedSaveIsShown();
    void switchTextsAreUtf8();

private:
    KNewFileShareUploader *start(const KShareFileInfo &record, QWidget *owner = nullptr);
    // Answers the roaming-mode question, once it is asked.
    bool answerRoamingMode(const QString &mode);

    std::unique_ptr<FakeNuboPeer> peer;
    std::unique_ptr<SaveDialogPeer> saveDialog;
    QTemporaryDir files;
    QString existingFile;
    // One entry for each finished signal, so the list's size is the number of signals.
    // finishedSizes has the matching size at the same index.
    QList<KShareFileInfo> finishedRecords;
    QList<QSize> finishedSizes;
};

void TestUploader::initTestCase()
{
    // Registered under its name, as Qt needs for a type carried by a queued signal.
    qRegisterMetaType<KShareFileInfo>("KShareFileInfo");
    KNuboIpcLoginCache login;
    login.userId = QStringLiteral("u-1");
    login.isLogined = true;
    QVERIFY(saveLoginCache(login));
    QVERIFY(files.isValid());
    existingFile = files.filePath(QStringLiteral("on disk.docx"));
    // The file object closes, and so writes out its text, when this function returns. Later cases
    // only need the file to exist.
    QFile file(existingFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("text");
}

void TestUploader::init()
{
    peer = std::make_unique<FakeNuboPeer>();
    // Each case begins with a cloud that answers: a time-out in the case before is forgotten.
    QVERIFY(peer->answersAgain());
    // Made after the peer and for each case, because the handler is registered with that one peer.
    // A new object also resets the scripted end to Closed.
    saveDialog = std::make_unique<SaveDialogPeer>(*peer);
    finishedRecords.clear();
    finishedSizes.clear();
}

void TestUploader::cleanup()
{
    // The next case begins once this one's save dialog and uploaders are gone.
    QTRY_VERIFY(!saveDialog->dialog);
    // Uploaders are children of the test object, so one that neither ended nor was deleted by its
    // test is found here and fails the case.
    QTRY_VERIFY(findChildren<KNewFileShareUploader *>().isEmpty());
    saveDialog.reset();
    peer.reset();
}

// Makes an uploader as a child of the test object and sets it going. It may delete itself soon
// afterwards, so callers keep the result in a QPointer wherever they look at it again.
KNewFileShareUploader *TestUploader::start(const KShareFileInfo &record, QWidget *owner)
{
    auto *uploader = new KNewFileShareUploader(this, owner, record, QSize(540, 540));
    // Connected before the check starts, because the finished signal can come while
    // startUploadCheck() is still running, as finishesWithoutUpload() expects.
    connect(uploader, &KNewFileShareUploader::sigFileUploadFinished, this,
        [this](const KShareFileInfo &info, const QSize &size) {
            finishedRecords.append(info);
            finishedSizes.append(size);
        });
    uploader->startUploadCheck();
    return uploader;
}

bool TestUploader::answerRoamingMode(const QString &mode)
{
    // Fails if nothing was asked, or if the first request is something else or has arguments. It
    // looks at the first request only, so it is called once in a case.
    if (!peer->waitForRequests(1))
        return false;
    const FakeNuboPeer::Request request = peer->requests().first();
    if (request.method != QLatin1String("getRoamingMode") || !request.args.isEmpty())
        return false;
    QMap<QString, QString> values;
    // A null mode sends a successful reply without the key, which is how the row named missing is
    // played. An empty but non-null mode would still send the key.
    if (!mode.isNull())
        values.insert(QStringLiteral("roamingmode"), mode);
    peer->replyRpc(request, true, values);
    return true;
}

// Lists all top-level toasts that exist, whether visible or not, so leftovers of earlier cases are
// included unless they are deleted first.
QList<KToast *> toastsShown()
{
    QList<KToast *> toasts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *toast = qobject_cast<KToast *>(widget))
            toasts << toast;
    }
    return toasts;
}

// Gives a record that gets past the early exits: a manual upload from a page other than sendPhone.
// The file name stays the same whatever the path is, and it is what remains when a save result
// brings no name.
KShareFileInfo uploadRecord(const QString &appName, const QString &filePath)
{
    KShareFileInfo record;
    record.fileName = QStringLiteral("on disk.docx");
    record.appName = appName;
    record.filePath = filePath;
    record.tabId = QStringLiteral("7");
    record.manualUpload = true;
    record.sharePageType = QStringLiteral("share");
    return record;
}

void TestUploader::finishesWithoutUpload_data()
{
    QTest::addColumn<bool>("manualUpload");
    QTest::addColumn<QString>("sharePageType");
    QTest::addColumn<bool>("finishedAtOnce");

    QTest::newRow("not a manual upload") << false << "share" << true;
    QTest::newRow("send to phone") << true << "sendPhone" << true;
    // The page type is compared with case, so this spelling takes the normal way and the roaming
    // mode is asked for.
    QTest::newRow("send to phone, other case") << true << "SendPhone" << false;
}

void TestUploader::finishesWithoutUpload()
{
    QFETCH(bool, manualUpload);
    QFETCH(QString, sharePageType);
    QFETCH(bool, finishedAtOnce);

    KShareFileInfo record = uploadRecord(QStringLiteral("orvix"), existingFile);
    record.manualUpload = manualUpload;
    record.sharePageType = sharePageType;
    QPointer<KNewFileShareUploader> uploader = start(record);
    // Checked with no event loop in between: the signal must have come during start() itself.
    QCOMPARE(finishedRecords.size(), finishedAtOnce ? 1 : 0);
    if (finishedAtOnce) {
        QCOMPARE(finishedRecords.first().filePath, existingFile);
        QCOMPARE(finishedSizes.first(), QSize(540, 540));
        QTRY_VERIFY(!uploader);
        QTest::qWait(20); // Proves that nothing is sent after the end.
        QVERIFY(peer->requests().isEmpty());
    } else {
        QVERIFY(peer->waitForRequests(1));
        QCOMPARE(peer->requests().first().method, QStringLiteral("getRoamingMode"));
        // This uploader still waits for its answer and would not end by itself, so cleanup() would
        // find it.
        delete uploader.data();
    }
}

void TestUploader::roamingMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("uploadAsked");

    QTest::newRow("auto") << "auto" << false;
    // Unlike the page type, the mode is compared without regard to case.
    QTest::newRow("auto, other case") << "AUTO" << false;
    QTest::newRow("manual") << "manual" << true;
    QTest::newRow("missing") << QString() << true;
}

// Auto finishes with no save dialog at all; any other answer, or none in the reply, leads to the
// save request and no finished signal yet.
void TestUploader::roamingMode()
{
    QFETCH(QString, mode);
    QFETCH(bool, uploadAsked);

    // Only whether the save is asked for matters here, so no dialog is made.
    saveDialog->end = DialogEnd::NeverPaired;
    QPointer<KNewFileShareUploader> uploader
        = start(uploadRecord(QStringLiteral("orvix"), existingFile));
    QVERIFY(finishedRecords.isEmpty());
    QVERIFY(answerRoamingMode(mode));
    if (uploadAsked) {
        QTRY_COMPARE(saveDialog->shown, 1);
        QVERIFY(finishedRecords.isEmpty());
        QVERIFY(uploader);
        delete uploader.data();
    } else {
        QTRY_COMPARE(finishedRecords.size(), 1);
        QTRY_VERIFY(!uploader);
        QCOMPARE(saveDialog->shown, 0);
    }
}

void TestUploader::roamingModeNotTold_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("loginMode");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("saveAsked");

    // Without an answer the login record's roaming mode decides.
    QTest::newRow("not sent, auto in the record") << "not sent"
                                                  << "auto" << true << false;
    // Neither finished nor asked: manual mode calls for a save, but that request cannot be sent
    // either, and the uploader just ends.
    QTest::newRow("not sent, manual in the record") << "not sent"
                                                    << "manual" << false << false;
    QTest::newRow("no reply, auto in the record") << "no reply"
                                                  << "auto" << true << false;
    // Here only the roaming-mode question goes unanswered. After the time-out the record says
    // manual, and the save request does reach the peer.
    QTest::newRow("no reply, manual in the record") << "no reply"
                                                    << "manual" << false << true;
    // A failed reply is an answer without a mode: the upload is asked for.
    QTest::newRow("failed reply, auto in the record") << "failed"
                                                      << "auto" << false << true;
}

// Plays three ways of not learning the mode: the question cannot be sent, gets no reply in time,
// or gets a failed reply. In the first two the login record decides; in the last it is not
// consulted.
void TestUploader::roamingModeNotTold()
{
    QFETCH(QString, reply);
    QFETCH(QString, loginMode);
    QFETCH(bool, finished);
    QFETCH(bool, saveAsked);

    // The client is set up before the settings below cut it off.
    QVERIFY(KNuboIpcClient::instance()->initIpc());
    KNuboIpcLoginCache login;
    login.userId = QStringLiteral("u-1");
    login.isLogined = true;
    login.roamingMode = loginMode;
    QVERIFY(saveLoginCache(login));
    QSettings settings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    // A short limit of 200 ms, so that the rows without a reply run into the time-out quickly.
    settings.setValue(QStringLiteral("nuboipc/callTimeoutMs"), 200);
    settings.setValue(QStringLiteral("nuboipc/absent"), reply == QLatin1String("not sent"));
    // Writes the values to the file before the uploader starts.
    settings.sync();
    saveDialog->end = DialogEnd::NeverPaired;
    QWidget owner;

    QPointer<KNewFileShareUploader> uploader
        = start(uploadRecord(QStringLiteral("orvix"), existingFile), &owner);
    FakeNuboPeer::Request asked;
    if (reply != QLatin1String("not sent")) {
        QVERIFY(peer->waitForMethod(QStringLiteral("getRoamingMode")));
        // Kept so that the same question can still be answered after the time-out.
        asked = peer->requestsOf(QStringLiteral("getRoamingMode")).first();
        if (reply == QLatin1String("failed"))
            peer->replyRpc(asked, false, {});
    }
    if (saveAsked)
        QTRY_COMPARE(saveDialog->shown, 1);
    else
        QTRY_VERIFY(!uploader);
    // An answer that comes after the end changes nothing.
    if (reply == QLatin1String("no reply"))
        peer->replyRpc(asked, true, { { QStringLiteral("roamingmode"), QStringLiteral("auto") } });
    // The late reply has to be delivered before the counts are read; otherwise they would prove
    // nothing about it.
    QVERIFY(peer->waitForDelivery());
    QCOMPARE(finishedRecords.size(), finished ? 1 : 0);
    QCOMPARE(saveDialog->shown, saveAsked ? 1 : 0);

    // Later cases use the same settings file and login record, so the limit, the absent flag and
    // the mode are undone here.
    settings.remove(QStringLiteral("nuboipc/callTimeoutMs"));
    settings.setValue(QStringLiteral("nuboipc/absent"), false);
    settings.sync();
    login.roamingMode.clear();
    QVERIFY(saveLoginCache(login));
    // In rows that asked for a save the uploader is still waiting; in the others the pointer is
    // already null and this does nothing.
    delete uploader.data();
}

void TestUploader::saveRequest_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("scene");
    QTest::addColumn<QString>("reportFunction");
    QTest::addColumn<QString>("reportClick");

    // Scene 3 and newfile_share go with this new document. The next row shows that a missing file
    // alone is not enough: for pdf the scene is 1 and the report is noncloud_share.
    QTest::newRow("new spreadsheet") << "tabo" << false << 3 << "newfile_share"
                                     << "share:tabo";
    QTest::newRow("new document of the PDF reader") << "pdf" << false << 1 << "noncloud_share"
                                                    << "share:pdf";
    QTest::newRow("document on disk") << "orvix" << true << 1 << "noncloud_share"
                                      << "share:orvix";
    // Without an app name the click source is share alone, with no colon after it.
    QTest::newRow("no calling app") << "" << false << 1 << "noncloud_share"
                                    << "share";
}

// Compares the arguments of the save request with the record, part by part. The peer makes no
// dialog, so the uploader is still alive at the end and is deleted by hand.
void TestUploader::saveRequest()
{
    QFETCH(QString, appName);
    QFETCH(bool, fileExists);
    QFETCH(int, scene);
    QFETCH(QString, reportFunction);
    QFETCH(QString, reportClick);

    saveDialog->end = DialogEnd::NeverPaired;
    const QString path = fileExists ? existingFile : files.filePath(QStringLiteral("unsaved.xlsx"));
    KShareFileInfo record = uploadRecord(appName, path);
    // The record's own extra data must be merged into the request's extra parameters; Action is
    // looked for there below.
    record.extData = QStringLiteral(R"({"Action":"share"})");
    QWidget owner;
    QPointer<KNewFileShareUploader> uploader = start(record, &owner);
    QVERIFY(answerRoamingMode(QStringLiteral("manual")));
    QTRY_COMPARE(saveDialog->shown, 1);

    const orvix::nubo::NuboIpcArg &arg = saveDialog->args;
    QCOMPARE(argValue(arg, "type"), QString::number(scene));
    QCOMPARE(argValue(arg, "version"), QStringLiteral("1"));
    QCOMPARE(argValue(arg, "fileId"), QString());
    QCOMPARE(argValue(arg, "groupId"), QString());
    QCOMPARE(argValue(arg, "filePath"), path);
    // The arguments are a map of strings, so even this flag and the scene number travel as text.
    QCOMPARE(argValue(arg, "base64Result"), QStringLiteral("true"));
    const QJsonObject &extra = saveDialog->extra;
    QCOMPARE(extra.value("report_function").toString(), reportFunction);
    QCOMPARE(extra.value("report_click_source").toString(), reportClick);
    QCOMPARE(extra.value("appName").toString(), appName);
    QCOMPARE(extra.value("appTabId").toString(), QStringLiteral("7"));
    QCOMPARE(extra.value("autoRename").toString(), QStringLiteral("false"));
    QCOMPARE(extra.value("title").toString(),
        QStringLiteral("Please save the document to Orvix Cloud Space"));
    QCOMPARE(extra.value("Action").toString(), QStringLiteral("share"));
    // Paired with the owner that was given.
    QVERIFY(extra.value("connectName")
                .toString()
                .startsWith(QString::number(quint64(owner.winId())) + QLatin1Char('~')));
    delete uploader.data();
}

void TestUploader::saveResult_data()
{
    QTest::addColumn<SaveResultRow>("row");

    // A complete, successful result; the variants below each spoil one part of it.
    const QJsonObject saved { { "result", 0 }, { "fileId", "f-new" },
        { "filePath", "/cache/x.docx" }, { "cachePath", "/cache/x.docx" },
        { "fileName", "Saved.docx" }, { "cloudPath", "My Space/Saved.docx" } };
    // Without a cloud path the record keeps its local path, and with an empty name it keeps its
    // old name. The file id alone is new.
    QJsonObject noCloudPath = saved;
    noCloudPath.remove("cloudPath");
    noCloudPath.insert("fileName", "");
    QJsonObject refused = saved;
    refused.insert("result", 2);
    QJsonObject noId = saved;
    noId.insert("fileId", "");
    QJsonObject noPath = saved;
    noPath.remove("filePath");

    const QString unsaved = QStringLiteral("unsaved");
    QTest::newRow("saved new document") << SaveResultRow { "tabo", false, DialogEnd::Closed,
        base64Json(saved), "f-new", "Saved.docx", "My Space/Saved.docx", false };
    QTest::newRow("saved, no cloud path or name") << SaveResultRow { "tabo", false,
        DialogEnd::Closed, base64Json(noCloudPath), "f-new", "on disk.docx", unsaved, false };
    // The file exists on disk as in the next row, but the calling app is no editor, so the save
    // ends in a finished signal and no switch.
    QTest::newRow("saved, not an editor's document") << SaveResultRow { "marlo-host", true,
        DialogEnd::Closed, base64Json(saved), "f-new", "Saved.docx", "My Space/Saved.docx", false };
    // The editor holds the local file open, so it is told to switch to the cloud copy, and no
    // finished signal is sent.
    QTest::newRow("editor has it open from disk") << SaveResultRow { "orvix", true,
        DialogEnd::Closed, base64Json(saved), QString(), QString(), QString(), true };
    QTest::newRow("save refused") << SaveResultRow { "tabo", false, DialogEnd::Closed,
        base64Json(refused), QString(), QString(), QString(), false };
    QTest::newRow("no file id") << SaveResultRow { "tabo", false, DialogEnd::Closed,
        base64Json(noId), QString(), QString(), QString(), false };
    QTest::newRow("no file path") << SaveResultRow { "tabo", false, DialogEnd::Closed,
        base64Json(noPath), QString(), QString(), QString(), false };
    // Proper base64 around text that is not JSON, so it is the parsing and not the decoding that
    // fails.
    QTest::newRow("not JSON") << SaveResultRow { "tabo", false, DialogEnd::Closed,
        QString::fromLatin1(QByteArray("not json").toBase64()), QString(), QString(), QString(),
        false };
    // The result text is a good one, which shows that it is the missing close that makes the save
    // fail.
    QTest::newRow("dialog destroyed") << SaveResultRow { "tabo", false, DialogEnd::Destroyed,
        base64Json(saved), QString(), QString(), QString(), false };
}

void TestUploader::saveResult()
{
    QFETCH(SaveResultRow, row);

    const QString path = row.fileExists ? existingFile : files.filePath(QStringLiteral("unsaved"));
    QString expectedPath = row.expectedPath;
    // The temporary folder's path is unknown when the rows are built, so the word stands in for it
    // until here.
    if (expectedPath == QLatin1String("unsaved"))
        expectedPath = path;
    saveDialog->end = row.end;
    saveDialog->result = row.result;
    QWidget owner;
    QPointer<KNewFileShareUploader> uploader = start(uploadRecord(row.appName, path), &owner);
    QVERIFY(answerRoamingMode(QStringLiteral("manual")));
    QTRY_COMPARE(saveDialog->shown, 1);
    // Without this check a pairing that never worked could pass for a refused save in the rows
    // that expect nothing.
    QVERIFY(!saveDialog->pairingFailed);

    // Every pairing ends the uploader, whatever its result.
    QTRY_VERIFY_WITH_TIMEOUT(!uploader, 5000);
    QTRY_VERIFY(!saveDialog->dialog);
    const QString switchMethod = QStringLiteral("notifyAllClientActionsMap");
    if (row.switchSent)
        QVERIFY(peer->waitForMethod(switchMethod));
    else
        QTest::qWait(100); // Proves that no switch request follows the uploader's end.
    QCOMPARE(finishedRecords.size(), row.expectedFileId.isEmpty() ? 0 : 1);
    if (!row.expectedFileId.isEmpty()) {
        const KShareFileInfo &record = finishedRecords.first();
        QCOMPARE(record.fileId, row.expectedFileId);
        QCOMPARE(record.fileName, row.expectedName);
        QCOMPARE(record.filePath, expectedPath);
        QCOMPARE(finishedSizes.first(), QSize(540, 540));
    }

    const QList<FakeNuboPeer::Request> switches = peer->requestsOf(switchMethod);
    QCOMPARE(switches.size(), row.switchSent ? 1 : 0);
    if (row.switchSent) {
        const auto arg = peer->decode<orvix::nubo::NotifyActionsMapArg>(switches.first());
        QCOMPARE(arg.nActionType, 1);
        // The editor gets its own local path to find the open document by, next to the new file id
        // and the cached copy to take instead.
        const std::map<std::string, std::string> expected { { "actionName", "SwitchToCloudDoc" },
            { "tabId", "7" }, { "filePath", path.toStdString() }, { "fileId", "f-new" },
            { "appName", "orvix" }, { "cachePath", "/cache/x.docx" } };
        QCOMPARE(arg.mapArgs, expected);
        // No reply slot: the switch is sent without waiting for an answer, which fits an uploader
        // that is about to end.
        QVERIFY(switches.first().replySlot.isEmpty());
    }
}

// With no owner given, the uploader makes a window of its own to pair with. It must be hidden and
// must be destroyed with the uploader.
void TestUploader::hiddenOwnerGoesWithUploader()
{
    saveDialog->end = DialogEnd::NeverPaired;
    // Windows left from earlier cases are noted, so that only one made by this uploader can match
    // below.
    const QWidgetList before = QApplication::topLevelWidgets();
    QPointer<KNewFileShareUploader> uploader
        = start(uploadRecord(QStringLiteral("tabo"), QString()));
    QVERIFY(answerRoamingMode(QStringLiteral("manual")));
    QTRY_COMPARE(saveDialog->shown, 1);
    // The save dialog was made modal to a hidden window of the uploader's own.
    QVERIFY(!saveDialog->extra.value("connectName").toString().isEmpty());
    QPointer<QWidget> hiddenOwner;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // The window is told apart by being new, invisible and limited to a size of zero.
        if (!before.contains(widget) && widget->maximumSize() == QSize(0, 0)
            && !widget->isVisible())
            hiddenOwner = widget;
    }
    QVERIFY(hiddenOwner);
    QVERIFY(saveDialog->extra.value("connectName")
                .toString()
                .startsWith(QString::number(quint64(hiddenOwner->winId())) + QLatin1Char('~')));
    delete uploader.data();
    QVERIFY(!hiddenOwner);
}

// The login record holds no roaming mode here, so the unsent question leads on to the save
// request. That cannot be sent either, and the uploader ends without a finished signal.
void TestUploader::endsWhenTheSaveRequestCannotBeSent()
{
    // The client takes the library in use before it is cut off, as a running host has.
    QVERIFY(KNuboIpcClient::instance()->initIpc());
    QSettings settings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("nuboipc/absent"), true);
    settings.sync();
    QWidget owner;
    QPointer<KNewFileShareUploader> uploader
        = start(uploadRecord(QStringLiteral("orvix"), existingFile), &owner);
    QTRY_VERIFY(!uploader);
    // Set back before the checks below, so that a failure in one of them does not leave later
    // cases cut off.
    settings.setValue(QStringLiteral("nuboipc/absent"), false);
    settings.sync();
    QVERIFY(finishedRecords.isEmpty());
    QCOMPARE(saveDialog->shown, 0);
}

void TestUploader::refusedSaveIsShown_data()
{
    QTest::addColumn<QJsonObject>("result");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no such file") << QJsonObject { { "result", 1 }, { "msg", "fileNotExists" } }
                                  << "not found";
    QTest::newRow("refused for another reason")
        << QJsonObject { { "result", 3 } } << "could not be saved";
}

// A refused save must end the uploader without a finished signal and leave exactly one toast,
// whose text depends on the result.
void TestUploader::refusedSaveIsShown()
{
    QFETCH(QJsonObject, result);
    QFETCH(QString, shown);

    // Toasts of the cases before are no part of this one.
    qDeleteAll(toastsShown());
    saveDialog->result = base64Json(result);
    QWidget owner;
    QPointer<KNewFileShareUploader> uploader = start(
        uploadRecord(QStringLiteral("pdf"), files.filePath(QStringLiteral("gone.pdf"))), &owner);
    QVERIFY(answerRoamingMode(QStringLiteral("manual")));
    QTRY_VERIFY_WITH_TIMEOUT(!uploader, 5000);
    QVERIFY(finishedRecords.isEmpty());
    // Read after the uploader is gone, so the toast must outlive it for the user to see it.
    const QList<KToast *> toasts = toastsShown();
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first()->type(), 1);
    // Only a part of the text is compared; on failure the whole text is printed.
    QVERIFY2(toasts.first()->text().contains(shown), qPrintable(toasts.first()->text()));
    delete toasts.first();
}

// Paths and the tab id must travel as UTF-8 whatever the local code page is. In ISO-8859-1 the
// letter ü is the single byte FC, in UTF-8 the two bytes C3 BC, so a conversion through the local
// codec would show in the byte comparison.
void TestUploader::switchTextsAreUtf8()
{
    // A local code page that is not UTF-8, as on many desktops.
    QTextCodec *before = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    const QString path = files.filePath(QString::fromUtf8("Protokoll f\xc3\xbcr J\xc3\xb6rg.docx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    const QString cachePath = QString::fromUtf8("/cache/Caf\xc3\xa9.docx");
    saveDialog->result = base64Json({ { "result", 0 }, { "fileId", "f-new" },
        { "filePath", cachePath }, { "cachePath", cachePath } });
    KShareFileInfo record = uploadRecord(QStringLiteral("orvix"), path);
    // The literal is split because a hex escape takes in every hex digit that follows: joined, the
    // b would be read as part of the escape.
    record.tabId = QString::fromUtf8("T\xc3\xa4"
                                     "b");
    QWidget owner;
    QPointer<KNewFileShareUploader> uploader = start(record, &owner);
    QVERIFY(answerRoamingMode(QStringLiteral("manual")));
    // Only noted here; it is checked once the codec is back in place.
    const bool switched = peer->waitForMethod(QStringLiteral("notifyAllClientActionsMap"));
    QTRY_VERIFY(!uploader);
    // Removed under the name it was made with.
    QFile::remove(path);
    QTextCodec::setCodecForLocale(before);
    QVERIFY(switched);
    const auto arg = peer->decode<orvix::nubo::NotifyActionsMapArg>(
        peer->requestsOf(QStringLiteral("notifyAllClientActionsMap")).first());
    // Compared as raw bytes, so that no text conversion on the test's side can hide a wrong
    // encoding.
    QCOMPARE(QByteArray::fromStdString(arg.mapArgs.at("filePath")), path.toUtf8());
    QCOMPARE(QByteArray::fromStdString(arg.mapArgs.at("cachePath")), cachePath.toUtf8());
    QCOMPARE(QByteArray::fromStdString(arg.mapArgs.at("tabId")), record.tabId.toUtf8());
}

// The include brings in the generated meta-object code for both Q_OBJECT classes of this source
// file, the test and SaveDialogPeer.
QTEST_MAIN(TestUploader)
#include "tst_uploader.moc"
