/*
 * Checks that each client wrapper in a table turns its arguments into the right request.
 * wrappers_data stores a call as a lambda next to the expected method, struct, arguments and reply
 * slot; wrappers then runs it against a new FakeNuboPeer and brings what arrived into the same
 * text form before comparing. Nothing is answered, so only the sending side is covered. The
 * save-to-cloud rows also compare a JSON text, whose channel name has to be taken from the request
 * itself. They rely on initTestCase for the saved login record and the owner's window.
 */
#include "ipc/knuboipcclient.h"
#include "support/fakenubopeer.h"

#include "zeqlite/knuboipclogincache.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QWidget>
#include <QtTest>

#include <functional>

#include "nubo_types.h"

namespace {

struct Wrapper
{
    // Calls one wrapper; answers its call id, or "-" for a wrapper that returns nothing.
    std::function<QString(KNuboIpcClient *, QObject *receiver, QWidget *owner)> call;
};

// Receives for the wrappers. Only the save-to-cloud slot is declared; the other rows pass slot
// names that are merely compared with the request, as no reply is sent.
class Receiver : public QObject
{
    Q_OBJECT
public slots:
    void onUploadLocalFileFinished(const QString &) { }
};

QString pid()
{
    return QString::number(QCoreApplication::applicationPid());
}

// Text that is not JSON, or not a JSON object, gives an empty object and no error, so callers that
// need valid JSON must check for emptiness.
QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The save-to-cloud parameter text with its nested source text opened up, for comparison.
QJsonObject openedExtraParams(const QString &text, bool *nestedIsText)
{
    QJsonObject extra = objectOf(text);
    *nestedIsText = true;
    const QString key = QStringLiteral("CommonUploadToCloudSource");
    // The flag stays true if the key is missing. A value that is not text turns it false, and
    // since its toString is empty, an empty object is inserted.
    if (extra.contains(key)) {
        *nestedIsText = extra.value(key).isString()
            && QJsonDocument::fromJson(extra.value(key).toString().toUtf8()).isObject();
        extra.insert(key, objectOf(extra.value(key).toString()));
    }
    return extra;
}

struct WrapperRow
{
    Wrapper wrapper;
    // The request as the peer sees it.
    QString method;
    QString structName;
    // String-list requests: the list; generic requests: the remote method, then "key=value"
    // entries of the argument map; typed requests: "field=value" entries.
    QStringList sent;
    QString replySlot;
    // Save to cloud: the expected parameter JSON, "$channel" standing for the channel name.
    QString extraParams;
};

} // namespace

Q_DECLARE_METATYPE(WrapperRow)

class TestIpcOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wrappers_data();
    void wrappers();

private:
    QWidget owner;
    Receiver receiver;
};

void TestIpcOperations::initTestCase()
{
    // The saved user id is what the save-to-cloud rows expect back as userId=u-7.
    KNuboIpcLoginCache cache;
    cache.isLogined = true;
    cache.userId = QStringLiteral("u-7");
    QVERIFY(saveLoginCache(cache));
    // Forces the native window into being, so that owner has an id before the modal rows use it in
    // the channel name.
    owner.winId();
}

void TestIpcOperations::wrappers_data()
{
    QTest::addColumn<WrapperRow>("row");

    const QString noExtra;
    QTest::newRow("closeLinkV3") << WrapperRow {
        Wrapper { [](KNuboIpcClient *c, QObject *r, QWidget *) {
            return c->closeLinkV3("link 1", r, "onCloseLinkV3");
        } },
        "closeLinkV3", QString(), QStringList { "link 1" }, "onCloseLinkV3", noExtra
    };
    QTest::newRow("getLightLink") << WrapperRow {
        Wrapper { [](KNuboIpcClient *c, QObject *r, QWidget *) {
            return c->getLightLink("f-1", r, "onGetLightLink");
        } },
        "getLightLink", QString(), QStringList { "f-1" }, "onGetLightLink", noExtra
    };
    QTest::newRow("getFileState sends only its first list")
        << WrapperRow { Wrapper { [](KNuboIpcClient *c, QObject *r, QWidget *) {
                           return c->getFileState(
                               { "4711", "/docs/a.docx|x" }, { "/docs/a.docx" }, r, "onFileState");
                       } },
               "getFileState", QString(), QStringList { "4711", "/docs/a.docx|x" }, "onFileState",
               noExtra };
    QTest::newRow("newFileSaveTask, classic task")
        << WrapperRow { Wrapper { [](KNuboIpcClient *c, QObject *r, QWidget *) {
                           // Fields left unset appear as empty text or 0, hence the leading ::0
                           // before the name, group and size.
                           KFileSaveTaskInfo task;
                           task.fileName = "a b.docx";
                           task.groupId = "g-9";
                           task.size = 4096;
                           return c->newFileSaveTask(task, true, r, "onSaveTask");
                       } },
               "newFileSaveTask", QString(), QStringList { "::0:a b.docx:g-9:4096", pid(), "true" },
               "onSaveTask", noExtra };
    QTest::newRow("newFileSaveTask, every field") << WrapperRow {
        Wrapper { [](KNuboIpcClient *c, QObject *r, QWidget *) {
            // The largest 64-bit and 32-bit unsigned values show that neither number is narrowed
            // or given a sign on its way to text.
            KFileSaveTaskInfo task { "p", "f", 18446744073709551615ull, "n", "g", 4294967295u };
            return c->newFileSaveTask(task, false, r, "onSaveTask");
        } },
        "newFileSaveTask", QString(),
        QStringList { "p:f:18446744073709551615:n:g:4294967295", pid(), "false" }, "onSaveTask",
        noExtra
    };
    QTest::newRow("startFileDownTask, share dialog call") << WrapperRow {
        Wrapper { [](KNuboIpcClient *c, QObject *r, QWidget *) {
            // The two ids are joined into one entry with a closing colon, f-1:g-1:, and the
            // process id follows. The true after the three texts is none of the caller's flags;
            // those come after it.
            return c->startFileDownTask(
                "f-1", "g-1", "a.docx", "", "", false, false, false, r, "onDownTask");
        } },
        "startFileDownTask", QString(),
        QStringList { "f-1:g-1:", pid(), "a.docx", "", "", "true", "false", "false", "false" },
        "onDownTask", noExtra
    };
    QTest::newRow("startFileDownTask, flags in order")
        << WrapperRow { Wrapper { [](KNuboIpcClient *c, QObject *r, QWidget *) {
                           return c->startFileDownTask(
                               "f", "g", "n", "t4", "t5", true, false, true, r, "onDownTask");
                       } },
               "startFileDownTask", QString(),
               QStringList { "f:g:", pid(), "n", "t4", "t5", "true", "true", "false", "true" },
               "onDownTask", noExtra };
    QTest::newRow("testUpload, unknown size")
        << WrapperRow { Wrapper { [](KNuboIpcClient *c, QObject *r, QWidget *) {
                           return c->testUpload("", "", "a.docx", -1, r, "onTestUpload");
                       } },
               "testUpload", QString(), QStringList { "", "", "a.docx", "-1" }, "onTestUpload",
               noExtra };
    QTest::newRow("testUpload, large size")
        << WrapperRow { Wrapper { [](KNuboIpcClient *c, QObject *r, QWidget *) {
                           return c->testUpload(
                               "a", "b", "big.pptx", 5368709120ll, r, "onTestUpload");
                       } },
               "testUpload", QString(), QStringList { "a", "b", "big.pptx", "5368709120" },
               "onTestUpload", noExtra };
    QTest::newRow("showUpgradeVip")
        << WrapperRow { Wrapper { [](KNuboIpcClient *c, QObject *, QWidget *) {
                           // The second argument, 1, does not show up in the request; the list's
                           // second entry is empty. The dash tells wrappers that there is no call
                           // id to compare.
                           c->showUpgradeVip("pay=1&src=share", 1);
                           return QStringLiteral("-");
                       } },
               "showUpgradeVip", QString(), QStringList { "pay=1&src=share", "" }, QString(),
               noExtra };
    QTest::newRow("openCloudDisk") << WrapperRow { Wrapper {
                                                       [](KNuboIpcClient *c, QObject *, QWidget *) {
                                                           // Only the two ids come from the caller;
                                                           // openFrom=newshare is added by the client. The 0
                                                           // expected for extraParam is the number of its
                                                           // entries.
                                                           c->openCloudDisk("f-\u00e9", "g-1");
                                                           return QStringLiteral("-");
                                                       } },
        "openCloudDisk", "OpenCloudDiskArg",
        QStringList { "fileId=f-\u00e9", "groupId=g-1", "openFrom=newshare", "extraParam=0" },
        QString(), noExtra };
    QTest::newRow("refreshFolderItem")
        << WrapperRow { Wrapper { [](KNuboIpcClient *c, QObject *, QWidget *) {
                           c->refreshFolderItem("2", "f-1", "lg-\u4e00");
                           return QStringLiteral("-");
                       } },
               "nuboIpcCall", "NuboIpcArg",
               QStringList { "refreshFolderItem", "fileId=f-1", "linkGroupId=lg-\u4e00", "type=2" },
               QString(), noExtra };

    const QStringList saveArgs { "showSaveToCloudDlg", "base64Result=true", "fileId=f-1",
        "filePath=/home/ann/docs/a b.docx", "groupId=g-1", "type=3", "userId=u-7", "version=2" };
    // Members without the enclosing braces, so that a row can append its own before closing them.
    // %1 takes autoRename, which is sent as the text true or false, not as a JSON boolean.
    const QString base = QStringLiteral(
        R"("title":"T","subTitle":"S","appName":"tabo","appTabId":"12",)"
        R"("fileName":"a b.docx","uploadText":"U","autoRename":"%1",)"
        R"("uploadSuccessAction":"open","report_function":"rf","report_click_source":"rc")");
    auto save = [](bool modal, bool withOwner, const QString &extraJson, bool autoRename) {
        // Captures by value, since the call runs from wrappers after this function and its
        // arguments are gone.
        return Wrapper { [=](KNuboIpcClient *c, QObject *r, QWidget *owner) {
            return c->showSaveToCloudDlg(withOwner ? owner : nullptr, 3, "tabo", "12", "f-1", "g-1",
                "/home/ann/docs/a b.docx", autoRename, 2, modal, "T", "S", "U", "open", "rf", "rc",
                r, "onUploadLocalFileFinished", extraJson);
        } };
    };
    QTest::newRow("save to cloud, not modal") << WrapperRow { save(false, true, QString(), true),
        "nuboIpcCall", "NuboIpcArg", saveArgs, QString(), "{" + base.arg("true") + "}" };
    // Both modal and an owner are needed for a channel: neither this row nor the one before
    // expects connectName. Action is merged in beside the standard members.
    QTest::newRow("save to cloud, modal without owner")
        << WrapperRow { save(true, false, R"({"Action":"upload"})", false), "nuboIpcCall",
               "NuboIpcArg", saveArgs, QString(),
               "{" + base.arg("false") + R"(,"Action":"upload"})" };
    // The source text is expected back as text with connectName added. $channel stands in both
    // places, so the two names must be equal.
    QTest::newRow("save to cloud, modal, source text gets the channel") << WrapperRow {
        save(true, true, R"({"CommonUploadToCloudSource":"{\"from\":\"x\"}"})", true),
        "nuboIpcCall", "NuboIpcArg", saveArgs, QString(),
        "{" + base.arg("true")
            + R"(,"connectName":"$channel",)"
              R"("CommonUploadToCloudSource":{"from":"x","connectName":"$channel"}})"
    };
    // An object is accepted too and must also arrive as text. Its own connectName, mine, is kept,
    // while the outer one still gets the new channel.
    QTest::newRow("save to cloud, modal, source object keeps its channel") << WrapperRow {
        save(true, true, R"({"CommonUploadToCloudSource":{"connectName":"mine"},"Action":"a1"})",
            true),
        "nuboIpcCall", "NuboIpcArg", saveArgs, QString(),
        "{" + base.arg("true")
            + R"(,"connectName":"$channel","Action":"a1",)"
              R"("CommonUploadToCloudSource":{"connectName":"mine"}})"
    };
    // A value that cannot be read as a source map, here 5, is replaced by an empty one; the key is
    // not dropped.
    QTest::newRow("save to cloud, source neither text nor object")
        << WrapperRow { save(false, true, R"({"CommonUploadToCloudSource":5})", true),
               "nuboIpcCall", "NuboIpcArg", saveArgs, QString(),
               "{" + base.arg("true") + R"(,"CommonUploadToCloudSource":{}})" };
    QTest::newRow("save to cloud, source text not JSON")
        << WrapperRow { save(false, true, R"({"CommonUploadToCloudSource":"not json"})", true),
               "nuboIpcCall", "NuboIpcArg", saveArgs, QString(),
               "{" + base.arg("true") + R"(,"CommonUploadToCloudSource":{}})" };
    // Unreadable extra text is ignored as a whole and the standard members are still sent.
    QTest::newRow("save to cloud, extra text not JSON")
        << WrapperRow { save(false, true, "oops {", true), "nuboIpcCall", "NuboIpcArg", saveArgs,
               QString(), "{" + base.arg("true") + "}" };
}

void TestIpcOperations::wrappers()
{
    QFETCH(WrapperRow, row);

    FakeNuboPeer peer;
    const QString callId = row.wrapper.call(KNuboIpcClient::instance(), &receiver, &owner);
    QVERIFY(peer.waitForRequests(1));
    QCOMPARE(peer.requests().size(), 1);
    const FakeNuboPeer::Request &request = peer.requests().first();
    if (callId != QLatin1String("-"))
        QCOMPARE(callId, request.callId);
    QCOMPARE(request.method, row.method);
    QCOMPARE(request.structName, row.structName);
    QCOMPARE(request.replySlot, row.replySlot);

    QStringList actual;
    QString actualExtraParams;
    if (row.structName.isEmpty()) {
        actual = request.args;
    } else if (row.structName == QLatin1String("NuboIpcArg")) {
        const auto arg = peer.decode<orvix::nubo::NuboIpcArg>(request);
        QVERIFY(arg.nameSpace.empty());
        actual << QString::fromStdString(arg.method);
        for (const auto &entry : arg.argMap) {
            if (entry.first == "extraParamStr")
                actualExtraParams = QString::fromStdString(entry.second);
            else
                actual << QString::fromStdString(entry.first + "=" + entry.second);
        }
    } else {
        // Any other struct name ends up here and is decoded as OpenCloudDiskArg, so a row with a
        // new struct needs a branch of its own.
        const auto arg = peer.decode<orvix::nubo::OpenCloudDiskArg>(request);
        actual << "fileId=" + QString::fromStdString(arg.fileId)
               << "groupId=" + QString::fromStdString(arg.groupId)
               << "openFrom=" + QString::fromStdString(arg.openFrom)
               << "extraParam=" + QString::number(arg.extraParam.size());
    }
    QCOMPARE(actual, row.sent);

    QCOMPARE(actualExtraParams.isEmpty(), row.extraParams.isEmpty());
    if (row.extraParams.isEmpty())
        return;
    bool nestedIsText = false;
    const QJsonObject extra = openedExtraParams(actualExtraParams, &nestedIsText);
    QVERIFY2(nestedIsText, "the source map travels as JSON text");
    const QString channel = extra.value(QStringLiteral("connectName")).toString();
    // The channel is not known beforehand, so its form is checked: the owner's window id in
    // decimal, a tilde and a 36-character identifier, with or without braces.
    if (row.extraParams.contains(QLatin1String("$channel"))) {
        const QString ownerId = QString::number(quintptr(owner.winId()));
        QVERIFY2(
            QRegularExpression("^" + ownerId + "~\\{?[0-9a-f-]{36}\\}?$").match(channel).hasMatch(),
            qPrintable(channel));
    }
    // The sent channel is put into the table's text, so both uses must match it. For a row without
    // $channel nothing is replaced, and a connectName in the request makes the comparison fail.
    const QJsonObject expected = objectOf(QString(row.extraParams).replace("$channel", channel));
    QVERIFY2(!expected.isEmpty(), "the table's JSON is valid");
    QCOMPARE(extra, expected);
}

// The macro creates the application before the test object, whose owner member is a QWidget and
// cannot be built without one.
QTEST_MAIN(TestIpcOperations)
#include "tst_ipcoperations.moc"
