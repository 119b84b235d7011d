/*
 * Plays the sending of files into a newly created share folder against a fake cloud peer, a fake
 * web page and a fake launcher. The page's report of the created folder starts the send: the
 * dialog hides, asks about the folder, sends the files in list order, hands out a notice or an
 * error, and deletes itself. The tests turn the requests the peer saw into texts and compare the
 * whole list, so a missing, extra or misplaced request shows up. The table rows script the peer's
 * answers; the other tests hold the upload reply back to look at the dialog while it is still
 * sending.
 */
#include "foldershare/kcreatesharefolderdlg.h"

#include "cloudwaits.h"
#include "support/fakenubopeer.h"
#include "support/signedinhome.h"
#include "support/fakelauncher.h"

#include "hux/huxdirs.h"
#include "services/modalchannel/kwindowmodal.h"
#include "win/hosthome.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

#include "nubo_types.h"

namespace {

// The wait of the rows whose requests get no reply at all.
const int shortTimeoutMs = 300;

// The three ids differ on purpose of the checks: lg-9 and d-9 turn up in the expected requests and
// in the start page arguments, g-9 in none of them, so mixing up groupid and linkgroupid breaks a
// comparison.
const QString folderReport = QStringLiteral(
    R"({"succeed":true,"linkgroupid":"lg-9","groupid":"g-9","folderid":"d-9","name":"Team"})");

// The cloud process becomes unreachable: every later call gives an empty id and sends nothing.
void cutIpc(bool cut)
{
    // The switch travels through the settings file, and sync() writes it out before the function
    // returns, so code that reads the file afterwards finds the new value.
    QSettings settings(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("nuboipc/absent"), cut);
    settings.sync();
}

// std::map iterates in key order, so the text doesn't depend on the order in which the dialog
// filled the map: b=2 and a=1 become "a=1;b=2". The expected texts below must therefore list their
// keys sorted.
QString mapText(const std::map<std::string, std::string> &map)
{
    QStringList entries;
    for (const auto &entry : map)
        entries << QString::fromStdString(entry.first + "=" + entry.second);
    return entries.join(QLatin1Char(';'));
}

// One request as the cloud process sees it.
QString requestText(const FakeNuboPeer &peer, const FakeNuboPeer::Request &request)
{
    // The struct name picks the type to decode. Flags are printed as 0 or 1 without a blank
    // between them, so a look-up with both flags off ends in "00".
    if (request.structName == QLatin1String("GetCloudFileInfoArg")) {
        const auto arg = peer.decode<orvix::nubo::GetCloudFileInfoArg>(request);
        return QStringLiteral("getCloudFileInfo %1 %2 %3%4")
            .arg(QString::fromStdString(arg.groudId), QString::fromStdString(arg.fileId))
            .arg(int(arg.cacheOnly))
            .arg(int(arg.subFileInfo));
    }
    if (request.structName == QLatin1String("CreateFileArg")) {
        const auto arg = peer.decode<orvix::nubo::CreateFileArg>(request);
        return QStringLiteral("createFile %1 %2 %3 %4 %5 %6%7 %8")
            .arg(QString::fromStdString(arg.userId), QString::fromStdString(arg.groupId),
                QString::fromStdString(arg.parentId), QString::fromStdString(arg.fileName),
                QString::fromStdString(arg.source))
            .arg(int(arg.createRoamingRecord))
            .arg(int(arg.fromHomePageCreate))
            .arg(mapText(arg.extraParam));
    }
    // Whatever is neither of the two structs above is decoded as a NuboIpcArg and named by its
    // method, so an unexpected call of that kind also lands in the compared list.
    const auto arg = peer.decode<orvix::nubo::NuboIpcArg>(request);
    return request.ipcMethod() + QLatin1Char(' ') + mapText(arg.argMap);
}

// Files of a scenario: "local:<name>" or "cloud:<name>:<file id>".
// Answers every cloud-file look-up; the uploads are kept, answered only when the test says so.
void holdUploads(FakeNuboPeer &peer, QList<FakeNuboPeer::Request> &uploads)
{
    // The default-built result lets the send go on to the uploads, which is the point where the
    // callers want it to stop.
    peer.onMethod(
        QStringLiteral("getCloudFileInfo"), [](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            p.reply(r, true, GetCloudFileInfoResult());
        });
    // The requests are stored in the caller's list through a reference, so that list has to stay
    // alive while events can still reach the peer. The stored copy is what the test later passes
    // to reply().
    peer.onMethod(QStringLiteral("createFile"),
        [&uploads](FakeNuboPeer &, const FakeNuboPeer::Request &r) { uploads << r; });
}

QList<KShareFileInfo> filesOf(const QStringList &descriptions)
{
    QList<KShareFileInfo> files;
    for (const QString &description : descriptions) {
        // "local:a.docx" splits into two parts and "cloud:b.xlsx:f-2" into three; value() gives an
        // empty text for a part that isn't there instead of asserting.
        const QStringList parts = description.split(QLatin1Char(':'));
        KShareFileInfo file;
        file.fileName = parts.value(1);
        file.filePath = QStringLiteral("/home/u/") + file.fileName;
        // The size follows the position in the list: 1000, 1001, 1002. A limit bubble can thus be
        // checked for carrying the data of the right file.
        file.fileSize = 1000 + files.size();
        file.appName = QStringLiteral("orvix");
        // A local file keeps these three fields at their defaults; nothing else but its name and
        // size sets it apart from a cloud file.
        if (parts.value(0) == QLatin1String("cloud")) {
            file.fileId = parts.value(2);
            file.groupId = QStringLiteral("g-src");
            file.source = QStringLiteral("cloudlist");
        }
        files << file;
    }
    return files;
}

// Expected text of a local file's upload. The arguments go in as one arg() call, which fills each
// place of a number, so the name lands in the target name and in both paths. With "a.docx",
// "saveAs" and "local" it ends in
// callFrom=local;sourceFilePath=/home/u/a.docx;triggerParam={"Action":"saveAs","From":"local"}.
QString upload(const QString &name, const QString &action, const QString &from)
{
    return QStringLiteral(R"(createFile u-7 lg-9 0 [副本]%1 /home/u/%1 00 callFrom=%3;)"
                          R"(sourceFilePath=/home/u/%1;triggerParam={"Action":"%2","From":"%3"})")
        .arg(name, action, from);
}

// Expected text of a cloud file's copy. The quiet entry brings its own semicolon and vanishes
// completely otherwise, because the request then lacks the key rather than carrying it as true. It
// stands between operation and sourceFileId since mapText() sorts the keys. The rows expect it
// when the request holds more than one cloud file; local files don't count.
QString copy(const QString &name, const QString &fileId, bool quiet)
{
    return QStringLiteral("operationFile callFrom=cloudlist;fileName=[副本]%1;operation=0;%2"
                          "sourceFileId=%3;sourceFilePath=/home/u/%1;sourceGroupId=g-src;"
                          "targetGroupId=lg-9;targetParentId=0")
        .arg(name, quiet ? QStringLiteral("showBubble=false;") : QString(), fileId);
}

// Notice naming a local file: the sourceFileFileId key is absent, not empty, while title is
// present with an empty value.
QString sentLocal(const QString &name)
{
    return QStringLiteral(
        "showHasBeenSentToShareFolderDlg appName=orvix;fileid=d-9;linkgroupid=lg-9;"
        "name=Team;sourceFileFilePath=/home/u/%1;title=")
        .arg(name);
}

// Notice naming a cloud file. The file id comes before the path only because of the key order,
// hence %2 ahead of %1.
QString sentCloud(const QString &name, const QString &fileId)
{
    return QStringLiteral(
        "showHasBeenSentToShareFolderDlg appName=orvix;fileid=d-9;linkgroupid=lg-9;"
        "name=Team;sourceFileFileId=%2;sourceFileFilePath=/home/u/%1;title=")
        .arg(name, fileId);
}

// Expected text of the limit bubble. FilePath holds the bare file name, and FailedCount counts the
// failed files of the whole request, not just those that failed for this reason. Action is
// "saveAs" even for the source "test", whose uploads carry an empty Action.
QString limit(const QString &type, const QString &name, int size, int failed, const QString &from)
{
    return QStringLiteral(R"(notifyShowLimitBubble limitType=%1;param={"Action":"saveAs",)"
                          R"("FailedCount":%4,"FileNoUpload":true,"FilePath":"%2","FileSize":%3,)"
                          R"("From":"%5"})")
        .arg(type, name)
        .arg(size)
        .arg(failed)
        .arg(from);
}

// Look-up of the reported folder that precedes the files; the final "00" are cacheOnly and
// subFileInfo, both off.
const QString folderQuery = QStringLiteral("getCloudFileInfo lg-9 d-9 00");

// The owner window's side of the modal-window pair: what the pair's end reported.
class PairOwner : public QObject
{
    Q_OBJECT

public slots:
    // addServerWidget() gets this slot's name as text, so a rename here must be repeated in that
    // string; the compiler won't notice a mismatch.
    void onPairEnded(const QString &result) { results << result; }

public:
    // A list keeps two states apart that a single text would merge: no entry means the pair hasn't
    // ended, one empty entry means it ended with an empty result.
    QStringList results;
};

// The rows fill this struct by position, so a new or moved member shifts the values of the
// existing rows. Two members share the type QString and three QStringList, and a swap among those
// still compiles.
struct ScenarioRow
{
    // The dialog's source.
    QString source;
    // Descriptions in the form that filesOf() reads, in the order in which they are handed to the
    // dialog.
    QStringList files;
    // Failed folder answers before the one that succeeds; -1: the folder query is never answered.
    int folderFailures;
    // One per file in send order: "ok", "fail", "fail:<error word>", "lost", "ok+cut" (then the
    // cloud process is gone), "silent" (no reply ever); "cut" before the first request cuts it
    // from the start.
    QStringList replies;
    // The requests the cloud process sees, as request texts.
    QStringList requests;
    // The error toast handed to the start page; empty: the launcher does not run.
    QString toast;
};

} // namespace

// QTest stores the rows as a meta type, and the macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(ScenarioRow)

class TestSendToFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scenario_data();
    void scenario();
    void filesGiven();
    void pairedOwnerWaitsForTheEnd();
    void secondRequestWhileSendingIsIgnored();

private:
    // Usable only after init() has made the directory.
    QString launcherLog() const { return logDir->filePath(QStringLiteral("started.txt")); }
    // Replaced before each row, so a log written by an earlier row can't be taken for one of the
    // current row.
    std::unique_ptr<QTemporaryDir> logDir;
};

// QTest calls this before each test function and each data row, so the rows don't build on one
// another's files.
void TestSendToFolder::init()
{
    QVERIFY(SignedInHome::reset());

    // A launcher of our own beside the test writes down the arguments it was started with.
    logDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FakeLauncher::install(launcherLog()));
}

void TestSendToFolder::cleanup()
{
    // Done here and not at the end of scenario() because a failing check returns from there early.
    // A row that cut the cloud process would otherwise leave it unreachable for the rows after it.
    FakeLauncher::remove();
    cutIpc(false);
    KLiteStyle::setDpiScaleForTest(0);
}

// The request lists follow one pattern: the folder query, repeated while it fails, then the files
// in list order, then a limit bubble if there is one, then the notice about an arrived file.
// Replies are matched to the files by position.
void TestSendToFolder::scenario_data()
{
    QTest::addColumn<ScenarioRow>("row");

    // A source other than the two special ones is passed on unchanged as From, together with an
    // empty Action.
    const QString test = QStringLiteral("test");
    const QString oneFailed = QStringLiteral("file save to share folder fail,please try again");

    QTest::newRow("one local file")
        << ScenarioRow { test, QStringList { "local:a.docx" }, 0, QStringList { "ok" },
               QStringList { folderQuery, upload("a.docx", "", "test"), sentLocal("a.docx") }, "" };
    QTest::newRow("source local") << ScenarioRow { "local", QStringList { "local:a.docx" }, 0,
        QStringList { "ok" },
        QStringList { folderQuery, upload("a.docx", "saveAs", "local"), sentLocal("a.docx") }, "" };
    // Here the source is translated: "cooperation" becomes orvixhomepage_cooperation in From, with
    // the Action "saveAs".
    QTest::newRow("source cooperation")
        << ScenarioRow { "cooperation", QStringList { "local:a.docx" }, 0, QStringList { "ok" },
               QStringList { folderQuery, upload("a.docx", "saveAs", "orvixhomepage_cooperation"),
                   sentLocal("a.docx") },
               "" };
    QTest::newRow("one cloud file has no bubble key") << ScenarioRow { test,
        QStringList { "cloud:b.xlsx:f-2" }, 0, QStringList { "ok" },
        QStringList { folderQuery, copy("b.xlsx", "f-2", false), sentCloud("b.xlsx", "f-2") }, "" };
    // b.xlsx is first in the list and arrives, yet the notice names a.docx, since an arrived local
    // file goes before an arrived cloud file.
    QTest::newRow("two cloud files are quiet, local first in the notice") << ScenarioRow { test,
        QStringList { "cloud:b.xlsx:f-2", "local:a.docx", "cloud:c.pptx:f-3" }, 0,
        QStringList { "ok", "ok", "ok" },
        QStringList { folderQuery, copy("b.xlsx", "f-2", true), upload("a.docx", "", "test"),
            copy("c.pptx", "f-3", true), sentLocal("a.docx") },
        "" };
    // Four is the limit of the queries: after the fourth failed answer no fifth query follows, and
    // the file is sent regardless.
    QTest::newRow("four failed folder answers, then the file goes")
        << ScenarioRow { test, QStringList { "local:a.docx" }, 4, QStringList { "ok" },
               QStringList { folderQuery, folderQuery, folderQuery, folderQuery,
                   upload("a.docx", "", "test"), sentLocal("a.docx") },
               "" };
    QTest::newRow("two failed folder answers")
        << ScenarioRow { test, QStringList { "local:a.docx" }, 2, QStringList { "ok" },
               QStringList { folderQuery, folderQuery, folderQuery, upload("a.docx", "", "test"),
                   sentLocal("a.docx") },
               "" };

    // Failed files are never reported as sent.
    QTest::newRow("size limit in capitals") << ScenarioRow { "local",
        QStringList { "cloud:b.xlsx:f-2" }, 0, QStringList { "fail:FILESIZELIMIT" },
        QStringList { folderQuery, copy("b.xlsx", "f-2", false),
            limit("filesizelimit_disk", "b.xlsx", 1000, 1, "local") },
        "" };
    // The first failure supplies the word, the name and the size 1000; the "busy" of c.pptx only
    // raises the count to 2. The bubble stands in for the toast, so the launcher must stay idle.
    QTest::newRow("both copies fail on a full disk")
        << ScenarioRow { test, QStringList { "cloud:b.xlsx:f-2", "cloud:c.pptx:f-3" }, 0,
               QStringList { "fail:SpaceFull", "fail:busy" },
               QStringList { folderQuery, copy("b.xlsx", "f-2", true), copy("c.pptx", "f-3", true),
                   limit("cloudfull_disk", "b.xlsx", 1000, 2, "test") },
               "" };
    // The word for the full disk must match in case, whereas the size limit above is also accepted
    // in capitals. Without a match the failures end in the toast that gives their number.
    QTest::newRow("full disk in small letters is a plain failure") << ScenarioRow { test,
        QStringList { "cloud:b.xlsx:f-2", "cloud:c.pptx:f-3" }, 0,
        QStringList { "fail:spacefull", "fail:spacefull" },
        QStringList { folderQuery, copy("b.xlsx", "f-2", true), copy("c.pptx", "f-3", true) },
        "2 files send failed" };
    QTest::newRow("a copy fails with another word") << ScenarioRow { test,
        QStringList { "cloud:b.xlsx:f-2" }, 0, QStringList { "fail:nameConflict" },
        QStringList { folderQuery, copy("b.xlsx", "f-2", false) }, oneFailed };
    QTest::newRow("a copy fails without a word")
        << ScenarioRow { test, QStringList { "cloud:b.xlsx:f-2" }, 0, QStringList { "fail" },
               QStringList { folderQuery, copy("b.xlsx", "f-2", false) }, oneFailed };
    // A partial success produces both outputs: the toast for c.pptx through the launcher and the
    // notice for b.xlsx through the cloud process.
    QTest::newRow("second copy fails: notice, and the first is reported")
        << ScenarioRow { test, QStringList { "cloud:b.xlsx:f-2", "cloud:c.pptx:f-3" }, 0,
               QStringList { "ok", "fail:busy" },
               QStringList { folderQuery, copy("b.xlsx", "f-2", true), copy("c.pptx", "f-3", true),
                   sentCloud("b.xlsx", "f-2") },
               oneFailed };
    // c.pptx is second in the list, so the bubble must carry 1001 and not the 1000 of b.xlsx.
    QTest::newRow("the failed copy decides, not the first call id")
        << ScenarioRow { test, QStringList { "cloud:b.xlsx:f-2", "cloud:c.pptx:f-3" }, 0,
               QStringList { "ok", "fail:SpaceFull" },
               QStringList { folderQuery, copy("b.xlsx", "f-2", true), copy("c.pptx", "f-3", true),
                   limit("cloudfull_disk", "c.pptx", 1001, 1, "test"), sentCloud("b.xlsx", "f-2") },
               "" };
    // The failed upload raises no toast as long as another file arrived, unlike the failed copy in
    // the "second copy fails" row. The single cloud file is also not quiet, although two files are
    // sent.
    QTest::newRow("failed upload is not named, the copy that arrived is") << ScenarioRow { test,
        QStringList { "local:a.docx", "cloud:b.xlsx:f-2" }, 0, QStringList { "fail", "ok" },
        QStringList { folderQuery, upload("a.docx", "", "test"), copy("b.xlsx", "f-2", false),
            sentCloud("b.xlsx", "f-2") },
        "" };
    QTest::newRow("lost upload reply: the next file is named") << ScenarioRow { test,
        QStringList { "local:a.docx", "local:b.docx" }, 0, QStringList { "lost", "ok" },
        QStringList { folderQuery, upload("a.docx", "", "test"), upload("b.docx", "", "test"),
            sentLocal("b.docx") },
        "" };
    QTest::newRow("lost copy reply is a failure without a word")
        << ScenarioRow { test, QStringList { "cloud:b.xlsx:f-2" }, 0, QStringList { "lost" },
               QStringList { folderQuery, copy("b.xlsx", "f-2", false) }, oneFailed };
    // With the upload failing first, the SpaceFull of the copy leads to no limit bubble; both
    // files are counted in one plain toast.
    QTest::newRow("failed upload and failed copy: nothing arrived") << ScenarioRow { test,
        QStringList { "local:a.docx", "cloud:b.xlsx:f-2" }, 0,
        QStringList { "fail", "fail:SpaceFull" },
        QStringList { folderQuery, upload("a.docx", "", "test"), copy("b.xlsx", "f-2", false) },
        "2 files send failed" };

    // Requests that cannot be sent count as failed files; the send still ends.
    QTest::newRow("cloud process gone after the first file")
        << ScenarioRow { test, QStringList { "local:a.docx", "local:b.docx", "cloud:c.pptx:f-3" },
               0, QStringList { "ok+cut", "", "" },
               QStringList { folderQuery, upload("a.docx", "", "test") }, "" };
    // The cut takes effect before the page reports the folder, so not even the folder query
    // reaches the peer. The toast still appears because it goes through the launcher.
    QTest::newRow("cloud process gone from the start") << ScenarioRow { test,
        QStringList { "cloud:b.xlsx:f-2" }, 0, QStringList { "cut" }, QStringList(), oneFailed };

    // Requests that get no reply end at their time-out as failed ones.
    QTest::newRow("copy never answered: a failure without a word")
        << ScenarioRow { test, QStringList { "cloud:b.xlsx:f-2" }, 0, QStringList { "silent" },
               QStringList { folderQuery, copy("b.xlsx", "f-2", false) }, oneFailed };
    // b.docx has an "ok" waiting, but no request for it is ever sent; it counts as failed together
    // with a.docx.
    QTest::newRow("upload never answered: the cloud counts as gone for the next file")
        << ScenarioRow { test, QStringList { "local:a.docx", "local:b.docx" }, 0,
               QStringList { "silent", "ok" },
               QStringList { folderQuery, upload("a.docx", "", "test") }, "2 files send failed" };
    // Right after the fourth time-out the cloud counts as not answering: the file fails at once.
    QTest::newRow("folder query never answered: asked four times, the file fails")
        << ScenarioRow { test, QStringList { "local:a.docx" }, -1, QStringList { "ok" },
               QStringList { folderQuery, folderQuery, folderQuery, folderQuery }, oneFailed };
}

// Runs one row: script the peer, open the dialog, let the page report the folder, wait until the
// dialog is gone, then compare the requests and the launcher's arguments.
void TestSendToFolder::scenario()
{
    QFETCH(ScenarioRow, row);

    FakeNuboPeer peer;
    // Earlier rows may have ended in time-outs or with a cut process, so the row goes on only once
    // the peer is confirmed to answer.
    QVERIFY(peer.answersAgain());
    // Shortened just for the rows that have to sit out a time-out. Four unanswered folder queries
    // then take about 4 x 300 = 1200 ms, well inside the 5000 ms wait below.
    if (row.folderFailures < 0 || row.replies.contains(QStringLiteral("silent")))
        CloudWaits::setLibraryTimeoutMs(shortTimeoutMs);
    int folderAnswers = 0;
    peer.onMethod(QStringLiteral("getCloudFileInfo"),
        [&folderAnswers, &row](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
            // Returning without a reply leaves the request open, so it ends at the time-out.
            if (row.folderFailures < 0)
                return;
            GetCloudFileInfoResult result;
            // The counter rises with each answer: with two failures wanted, answers 0 and 1 get
            // code 1 and answer 2 gets code 0. The transport succeeds in each case; only the code
            // tells of the failure.
            result.code = folderAnswers++ < row.folderFailures ? 1 : 0;
            p.reply(r, true, result);
        });
    int fileAnswers = 0;
    // One handler serves uploads and copies, so a single counter runs through the replies in send
    // order, whatever the kind of file.
    const auto answerFile = [&fileAnswers, &row](FakeNuboPeer &p, const FakeNuboPeer::Request &r) {
        // Past the end of the list value() gives an empty text, which is answered like "ok".
        const QString reply = row.replies.value(fileAnswers++);
        const bool failed = reply.startsWith(QLatin1String("fail"));
        // A transport failure: the reply record is lost with it.
        const bool lost = reply == QLatin1String("lost");
        if (reply == QLatin1String("silent"))
            return;
        // Cut before the reply goes out, so the process is already unreachable when the dialog
        // takes up the answer and turns to the next file.
        if (reply == QLatin1String("ok+cut"))
            cutIpc(true);
        // The reply must have the result type that belongs to the request, hence the two branches.
        // An upload's result carries no error word.
        if (r.structName == QLatin1String("CreateFileArg")) {
            CreateFileResult result;
            result.code = failed ? 7 : 0;
            p.reply(r, !lost, result);
            return;
        }
        NuboIpcResult result;
        result.code = failed ? 7 : 0;
        // mid(5) drops "fail:", so "fail:SpaceFull" hands over "SpaceFull". A bare "fail" leaves
        // the resultStr entry out altogether.
        if (reply.startsWith(QLatin1String("fail:")))
            result.result["resultStr"] = reply.mid(5).toStdString();
        p.reply(r, !lost, result);
    };
    peer.onMethod(QStringLiteral("createFile"), answerFile);
    peer.onMethod(QStringLiteral("operationFile"), answerFile);

    // The pointers in given lead into this list, so it must not grow or shrink once they have been
    // taken.
    QList<KShareFileInfo> records = filesOf(row.files);
    QList<KShareFileInfo *> given;
    for (KShareFileInfo &record : records)
        given << &record;
    // The dialog deletes itself when the send has ended; the QPointer turning null is how the test
    // learns of it.
    QPointer<KCreateShareFolderDlg> dialog = new KCreateShareFolderDlg(nullptr, KShareFileInfo());
    dialog->setMode(8);
    dialog->source = row.source;
    dialog->setSendFiles(given);
    dialog->showDlg();
    KxFakeWebPage *page = dialog->webViewContainer()->fakePage();
    page->finishLoad(true);
    QVERIFY(dialog->isVisible());

    if (row.replies.value(0) == QLatin1String("cut"))
        cutIpc(true);
    page->call(QStringLiteral("clientAPI"), QStringLiteral("shareFolderUpload"),
        QJsonDocument::fromJson(folderReport.toUtf8()).object());
    // The page reporting again while the files go changes nothing.
    page->call(QStringLiteral("clientAPI"), QStringLiteral("shareFolderUpload"),
        QJsonObject {
            { "succeed", true }, { "folderid", "d-other" }, { "linkgroupid", "lg-other" } });
    // The send may already be over when the calls return, for instance with the cloud process cut,
    // so visibility is checked only on a dialog that still exists.
    if (dialog)
        QVERIFY(!dialog->isVisible());

    // The requests are collected after this point because the notice is sent last, before the
    // dialog goes.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 5000);
    QStringList seen;
    for (const FakeNuboPeer::Request &request : peer.requests())
        seen << requestText(peer, request);
    QCOMPARE(seen, row.requests);

    QFile log(launcherLog());
    if (row.toast.isEmpty()) {
        QTest::qWait(200); // Proves that the launcher does not run.
        QVERIFY(!log.exists());
        return;
    }
    // The launcher runs as a process of its own and may write its log after the dialog is gone.
    QTRY_VERIFY_WITH_TIMEOUT(log.exists(), 5000);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // One command-line text: the switch and the page argument separated by a blank.
    const QStringList args
        = QString::fromUtf8(log.readAll())
              .split(QRegularExpression(QStringLiteral("[\t ]")), Qt::SkipEmptyParts);
    // Base64 contains neither a blank nor a tab, so the split can't cut the page argument apart.
    QCOMPARE(args.size(), 2);
    QCOMPARE(args.first(), QStringLiteral("/velmar"));
    const QString prefix = QStringLiteral("plugin://pageStartPage?");
    QVERIFY(args.last().startsWith(prefix));
    // The text after the prefix is a JSON object in base64.
    const QJsonObject request
        = QJsonDocument::fromJson(QByteArray::fromBase64(args.last().mid(prefix.size()).toLatin1()))
              .object();
    QCOMPARE(request.value("toast").toString(), row.toast);
    QCOMPARE(request.value("toastType").toString(), QStringLiteral("Error_Type"));
    QCOMPARE(request.value("action").toString(), QStringLiteral("loadCloudFiles"));
    // The three steps of the path match the three of ids: the folder's name Team in one, "0@" and
    // the linkgroupid lg-9 in the other.
    QCOMPARE(request.value("path").toString(), QStringLiteral("共享\\共享文件夹\\Team"));
    QCOMPARE(request.value("ids").toString(),
        QStringLiteral("share@virutal_item\\sharefolder@virutal_item\\0@lg-9"));
    QCOMPARE(request.value("fileid").toString(), QStringLiteral("d-9"));
    QCOMPARE(request.value("groupid").toString(), QStringLiteral("lg-9"));
}

// Checks what setSendFiles() derives from its list, without a cloud peer, since nothing is sent
// here.
void TestSendToFolder::filesGiven()
{
    QList<KShareFileInfo> records
        = filesOf({ "cloud:b.xlsx:f-2", "local:a.docx", "cloud:c.pptx:f-3" });
    QList<KShareFileInfo *> given { &records[0], &records[1], &records[2] };
    QPointer<KCreateShareFolderDlg> dialog = new KCreateShareFolderDlg(nullptr, KShareFileInfo());
    dialog->setMode(8);
    dialog->setSendFiles(given);
    QCOMPARE(dialog->totalFileCount(), 3);
    QCOMPARE(dialog->cloudFileCount(), 2);
    // The first file is simply the first of the list, here a cloud file, even though the notice
    // after a send prefers a local one.
    QCOMPARE(dialog->firstFile().fileId, QStringLiteral("f-2"));
    // With several files the record stays empty until the page reports the folder.
    QCOMPARE(dialog->fileInfo().fileName, QString());

    // A second call before any sending replaces the earlier files instead of adding to them.
    dialog->setSendFiles({ &records[1] });
    QCOMPARE(dialog->totalFileCount(), 1);
    QCOMPARE(dialog->cloudFileCount(), 0);
    QCOMPARE(dialog->fileInfo().filePath, QStringLiteral("/home/u/a.docx"));
    QCOMPARE(dialog->fileInfo().appName, QStringLiteral("orvix"));
    // A file of the suite's office applications makes the dialog modal to its caller.
    dialog->showDlg();
    QVERIFY(dialog->isModal());
    // The page reports no folder in this test, so no send would end the dialog; it's deleted by
    // hand.
    delete dialog.data();
}

// The dialog hides as soon as sending starts, but the window that opened it must stay blocked
// until the send is over. The test holds the upload reply back to look at the state in between.
void TestSendToFolder::pairedOwnerWaitsForTheEnd()
{
    QWidget owner;
    owner.show();
    PairOwner pairOwner;
    QString channel;
    // The owner's side comes first: the channel text that this call leaves behind is what the
    // dialog is registered with further down.
    QVERIFY(KWindowModal::instance()->addServerWidget(
        &owner, channel, &pairOwner, "onPairEnded", 3000, true, true));

    FakeNuboPeer peer;
    QList<FakeNuboPeer::Request> uploads;
    holdUploads(peer, uploads);

    QList<KShareFileInfo> records = filesOf({ "local:a.docx" });
    QPointer<KCreateShareFolderDlg> dialog = new KCreateShareFolderDlg(nullptr, KShareFileInfo());
    dialog->setMode(8);
    dialog->setSendFiles({ &records[0] });
    dialog->showDlg();
    QVERIFY(dialog->isModal());
    // As the opener pairs it: no result callback, 3000 ms, raised with the owner.
    QVERIFY(KWindowModal::instance()->addClientWidget(dialog, channel, {}, 3000, true));
    KxFakeWebPage *page = dialog->webViewContainer()->fakePage();
    page->finishLoad(true);
    page->call(QStringLiteral("clientAPI"), QStringLiteral("shareFolderUpload"),
        QJsonDocument::fromJson(folderReport.toUtf8()).object());

    // Hidden while the file goes: the owner still waits.
    QTRY_COMPARE_WITH_TIMEOUT(uploads.size(), 1, 3000);
    QVERIFY(dialog && !dialog->isVisible());
    QTest::qWait(300); // Proves that the owner still waits.
    QVERIFY(pairOwner.results.isEmpty());

    // This reply is the last thing the send waits for; the dialog deletes itself, and that in turn
    // ends the pair.
    peer.reply(uploads.first(), true, CreateFileResult());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 3000);
    // The expected list has one entry, an empty text: the pair ended once, without a result.
    QTRY_COMPARE_WITH_TIMEOUT(pairOwner.results, QStringList { QString() }, 3000);
}

// A running send owns the dialog's file list. A new request in that time must neither replace the
// list nor show the dialog or load the page again.
void TestSendToFolder::secondRequestWhileSendingIsIgnored()
{
    FakeNuboPeer peer;
    QList<FakeNuboPeer::Request> uploads;
    holdUploads(peer, uploads);

    // The first record belongs to the running send, the other two to the request that has to be
    // ignored.
    QList<KShareFileInfo> records = filesOf({ "local:a.docx", "local:b.docx", "cloud:c.pptx:f-3" });
    QPointer<KCreateShareFolderDlg> dialog = new KCreateShareFolderDlg(nullptr, KShareFileInfo());
    dialog->setMode(8);
    dialog->setSendFiles({ &records[0] });
    dialog->showDlg();
    KxFakeWebPage *page = dialog->webViewContainer()->fakePage();
    page->finishLoad(true);
    page->call(QStringLiteral("clientAPI"), QStringLiteral("shareFolderUpload"),
        QJsonDocument::fromJson(folderReport.toUtf8()).object());
    QTRY_COMPARE_WITH_TIMEOUT(uploads.size(), 1, 3000);

    // The opener reuses the dialog for another request while the first file is on its way.
    const int loads = page->loadedUrls().size();
    dialog->setSendFiles({ &records[1], &records[2] });
    QCOMPARE(dialog->showDlg(), 0);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(page->loadedUrls().size(), loads);
    // Had the second list been taken over, the count would be 2. The record still holds the folder
    // id d-9 that the page reported.
    QCOMPARE(dialog->totalFileCount(), 1);
    QCOMPARE(dialog->fileInfo().fileId, QStringLiteral("d-9"));

    peer.reply(uploads.first(), true, CreateFileResult());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 3000);
    QStringList seen;
    for (const FakeNuboPeer::Request &request : peer.requests())
        seen << requestText(peer, request);
    // Neither b.docx nor c.pptx may appear, not even after the first send has finished, so the
    // second request wasn't queued either.
    QCOMPARE(seen, QStringList({ folderQuery, upload("a.docx", "", "test"), sentLocal("a.docx") }));
}

// The test classes are declared in this source file, so their moc output has to be included at its
// end.
QTEST_MAIN(TestSendToFolder)
#include "tst_sendtofolder.moc"
