/*
 * Checks how flat key/value replies, and one record separated by "|", are turned into typed
 * results. Rows describe a reply as "key=value" strings, which mapOf and replyOf turn into a
 * KRpcResponse for the parser, and the outcome is compared field by field. Two of the tests fill
 * the result object with old data before parsing, so they also show which fields a parse resets
 * and which it leaves alone.
 */
#include "ipc/kfilesavetaskresult.h"
#include "ipc/kfilestateresult.h"
#include "ipc/kfilestaterecord.h"
#include "ipc/klightlinkresult.h"

#include <QtTest>

namespace {

using StringMap = QMap<QString, QString>;

// "key=value" entries; an entry without "=" is a key with an empty value.
StringMap mapOf(const QStringList &entries)
{
    // Splits at the first "=", so "a=b=c" gives key "a" with value "b=c". A key that occurs twice
    // keeps its later value, as QMap::insert replaces.
    StringMap map;
    for (const QString &entry : entries) {
        const int equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            map.insert(entry, QString());
        else
            map.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return map;
}

KRpcResponse replyOf(const QStringList &entries)
{
    KRpcResponse reply;
    reply.values = mapOf(entries);
    return reply;
}

// Flattens a link into one list so that a single QCOMPARE covers it and reports the index that
// differs. The order here is the order of the "fields" column in lightLink_data; a field added or
// moved here must be changed in those rows too.
QStringList linkFields(const KLightLinkResult &link)
{
    return { QString::number(link.code), link.checkCode, link.url, link.sid, link.status,
        link.expire_time, link.expire_period, link.permission, link.errormsg, link.creatorId,
        link.creatorName, link.ranges };
}

struct SaveTaskRow
{
    // The reply's "key=value" entries.
    QStringList reply;
    // The members from here on are what the parse must produce from the reply.
    int errorCode;
    bool canRetry;
    QString description;
    QString taskId;
    QString cachePath;
};

} // namespace

Q_DECLARE_METATYPE(SaveTaskRow)

class TestReplyParsers : public QObject
{
    Q_OBJECT

private slots:
    void fileState_data();
    void fileState();
    void lightLink_data();
    void lightLink();
    void saveTask_data();
    void saveTask();
    void fileStateRecord_data();
    void fileStateRecord();
};

void TestReplyParsers::fileState_data()
{
    QTest::addColumn<QStringList>("reply");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QStringList>("values");

    // The wanted keys double as keys of the reply: the parser is expected to pick these out and
    // drop others, such as "other" in the first row.
    const QStringList keys { QStringLiteral("/docs/a.docx"), QStringLiteral("/docs/b.docx") };
    QTest::newRow("logged in, every key answered")
        << QStringList { "logined=true", "/docs/a.docx=1|2", "/docs/b.docx=3|4", "other=x" } << keys
        << true << 0 << QStringList { "/docs/a.docx=1|2", "/docs/b.docx=3|4" };
    // A wanted key that the reply lacks still gets an entry, with an empty value, and does not
    // fail the parse.
    QTest::newRow("logged in, a key without value")
        << QStringList { "logined=true", "/docs/a.docx=1|2" } << keys << true << 0
        << QStringList { "/docs/a.docx=1|2", "/docs/b.docx=" };
    QTest::newRow("logged in, no keys wanted") << QStringList { "logined=true", "/docs/a.docx=1" }
                                               << QStringList() << true << 0 << QStringList();
    // "True" does not count as logged in, so the value is compared with its case. With no error
    // named in the reply, the code is then 0xF0005.
    QTest::newRow("logined in capitals, no error")
        << QStringList { "logined=True", "/docs/a.docx=1" } << keys << false << 0xF0005
        << QStringList();
    QTest::newRow("logged out, no error")
        << QStringList { "logined=false" } << keys << false << 0xF0005 << QStringList();
    QTest::newRow("empty reply") << QStringList() << keys << false << 0xF0005 << QStringList();
    QTest::newRow("wait written") << QStringList { "error=waitWrittenError" } << keys << false
                                  << 0xF0006 << QStringList();
    QTest::newRow("wait read") << QStringList { "error=waitReadError" } << keys << false << 0xF0006
                               << QStringList();
    QTest::newRow("connect") << QStringList { "error=connectError" } << keys << false << 0xF0007
                             << QStringList();
    // This spelling is the one the parser must match on. The next row has the correctly spelled
    // word and falls through to 0xF0005, so tidying the spelling in the parser would break this
    // row.
    QTest::newRow("server blocking, system spelling")
        << QStringList { "logined=false", "error=serverBlokingError" } << keys << false << 0xF0004
        << QStringList();
    QTest::newRow("server blocking, dictionary spelling")
        << QStringList { "error=serverBlockingError" } << keys << false << 0xF0005 << QStringList();
    QTest::newRow("error in other case")
        << QStringList { "error=ConnectError" } << keys << false << 0xF0005 << QStringList();
}

void TestReplyParsers::fileState()
{
    QFETCH(QStringList, reply);
    QFETCH(QStringList, keys);
    QFETCH(bool, ok);
    QFETCH(int, errorCode);
    QFETCH(QStringList, values);

    KFileStateResult result(keys);
    // The old entry and the old code must both be gone after the parse, on failure as well as on
    // success; the failing rows expect an empty map.
    result.values.insert(QStringLiteral("stale"), QStringLiteral("from an earlier reply"));
    result.errorCode = 12345;
    QCOMPARE(result.parse(replyOf(reply)), ok);
    QCOMPARE(result.errorCode, errorCode);
    QCOMPARE(result.values, mapOf(values));
    QCOMPARE(result.keys, keys);
}

// A zero code replaces the link fields, including those the reply lacks, which become empty, but
// leaves errormsg alone. A nonzero code does the reverse: it takes errormsg and leaves the link
// fields as they were.
void TestReplyParsers::lightLink_data()
{
    QTest::addColumn<QStringList>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("fields");

    // Every parse starts from a record that holds an earlier link and an earlier message.
    QTest::newRow("success fills the link, keeps the message")
        << QStringList { "code=0", "checkCode=ab12", "url=https://l/1", "sid=s1", "status=open",
               "expire_time=100", "expire_period=7", "permission=read", "errormsg=ignored",
               "creatorId=u1", "creatorName=Ann", "ranges=anyone" }
        << true
        << QStringList { "0", "ab12", "https://l/1", "s1", "open", "100", "7", "read",
               "old message", "u1", "Ann", "anyone" };
    QTest::newRow("no code counts as success")
        << QStringList { "url=https://l/2", "sid=s2" } << true
        << QStringList { "0", "", "https://l/2", "s2", "", "", "", "", "old message", "", "", "" };
    // "abc" has no numeric value and yields 0, the same number as success, so the link is filled.
    QTest::newRow("non-numeric code reads as success")
        << QStringList { "code=abc", "url=https://l/3" } << true
        << QStringList { "0", "", "https://l/3", "", "", "", "", "", "old message", "", "", "" };
    QTest::newRow("error keeps the link, takes the message")
        << QStringList { "code=17", "errormsg=no link", "url=https://l/new" } << false
        << QStringList { "17", "old", "https://old", "old", "old", "old", "old", "old", "no link",
               "old", "old", "old" };
    // Without an errormsg in the reply the old message is cleared, not kept, so a caller does not
    // see the text of an earlier failure.
    QTest::newRow("negative code without message")
        << QStringList { "code=-3" } << false
        << QStringList { "-3", "old", "https://old", "old", "old", "old", "old", "old", "", "old",
               "old", "old" };
}

void TestReplyParsers::lightLink()
{
    QFETCH(QStringList, reply);
    QFETCH(bool, ok);
    QFETCH(QStringList, fields);

    KLightLinkResult link;
    link.checkCode = link.sid = link.status = link.expire_time = link.expire_period
        = link.permission = link.creatorId = link.creatorName = link.ranges = QStringLiteral("old");
    link.url = QStringLiteral("https://old");
    link.errormsg = QStringLiteral("old message");
    QCOMPARE(link.parse(replyOf(reply)), ok);
    QCOMPARE(linkFields(link), fields);
}

void TestReplyParsers::saveTask_data()
{
    QTest::addColumn<SaveTaskRow>("row");

    QTest::newRow("complete") << SaveTaskRow { QStringList { "taskid=t9", "error_code=4",
                                                   "error_description=full", "error_canretry=true",
                                                   "fileCachePath=/cache/t9" },
        4, true, "full", "t9", "/cache/t9" };
    // Of the spellings tried here, just "true" in lower case allows a retry; "1" and "TRUE" both
    // read as false.
    QTest::newRow("retry as the digit one")
        << SaveTaskRow { QStringList { "taskid=t1", "error_canretry=1" }, 0, false, "", "t1", "" };
    QTest::newRow("retry in capitals")
        << SaveTaskRow { QStringList { "error_canretry=TRUE" }, 0, false, "", "", "" };
    // Keys are matched with their case: "taskId" is not "taskid", so the task id stays empty. The
    // code "x1" reads as 0.
    QTest::newRow("non-numeric error code")
        << SaveTaskRow { QStringList { "error_code=x1", "taskId=wrong key" }, 0, false, "", "",
               "" };
    QTest::newRow("empty reply") << SaveTaskRow { QStringList(), 0, false, "", "", "" };
}

void TestReplyParsers::saveTask()
{
    QFETCH(SaveTaskRow, row);

    // A new result starts as a failure that may be retried. An empty reply must turn these into 0
    // and false, which shows that the parse writes both fields even when their keys are absent.
    KFileSaveTaskResult fresh;
    QCOMPARE(fresh.errorCode, -1);
    QVERIFY(fresh.canRetry);

    KFileSaveTaskResult result;
    // The parse returns true for each row, the empty reply included, so its return value does not
    // tell whether the task failed; errorCode carries that.
    QVERIFY(result.parse(replyOf(row.reply)));
    QCOMPARE(result.errorCode, row.errorCode);
    QCOMPARE(result.canRetry, row.canRetry);
    QCOMPARE(result.errorDescription, row.description);
    QCOMPARE(result.taskId, row.taskId);
    QCOMPARE(result.fileCachePath, row.cachePath);
}

// Fields are taken by position, and trailing ones count in steps: 13 are the minimum, the next 6
// come as a group, then one and one more. With 18 fields the group is short by one, so the result
// has just the first 13 names.
void TestReplyParsers::fileStateRecord_data()
{
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QStringList>("presentNames");

    const QStringList names = KFileStateRecord::fieldNames();
    QTest::newRow("12 fields: no record") << 12 << QStringList();
    QTest::newRow("13 fields: basic record") << 13 << QStringList(names.mid(0, 13));
    QTest::newRow("18 fields: task group incomplete") << 18 << QStringList(names.mid(0, 13));
    QTest::newRow("19 fields: task group") << 19 << QStringList(names.mid(0, 19));
    QTest::newRow("20 fields: target path") << 20 << QStringList(names.mid(0, 20));
    QTest::newRow("21 fields: last modify") << 21 << names;
    QTest::newRow("25 fields: extra fields ignored") << 25 << names;
}

void TestReplyParsers::fileStateRecord()
{
    QFETCH(int, fieldCount);
    QFETCH(QStringList, presentNames);

    QCOMPARE(KFileStateRecord::fieldNames().size(), 21);
    QCOMPARE(KFileStateRecord::fieldNames().at(9), QStringLiteral("isFromTempFileBox"));
    QStringList parts;
    // Each value carries its own position, so a shifted field shows up as a wrong number. For 13
    // fields the record reads "v0|v1|v2||v4|...|v12".
    for (int i = 0; i < fieldCount; ++i)
        parts << QStringLiteral("v%1").arg(i);
    // An empty field keeps its position.
    if (fieldCount > 3)
        parts[3].clear();

    const QMap<QString, QString> fields = KFileStateRecord::parse(parts.join(QLatin1Char('|')));
    // The equal count rules out extra names; the loop below then checks that the expected ones are
    // present with the right values.
    QCOMPARE(fields.keys().size(), presentNames.size());
    for (int i = 0; i < presentNames.size(); ++i) {
        const QString name = KFileStateRecord::fieldNames().at(i);
        QVERIFY2(fields.contains(name), qPrintable(name));
        // Index 3 was blanked above: its name must still be present, and the name after it must
        // still get "v4".
        QCOMPARE(fields.value(name), i == 3 ? QString() : QStringLiteral("v%1").arg(i));
    }
}

QTEST_GUILESS_MAIN(TestReplyParsers)
#include "tst_replyparsers.moc"
