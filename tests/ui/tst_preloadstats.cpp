/*
 * Checks the preload statistics from the merge in memory up to the file on disk. Expected pages
 * are written in a short notation, Key{date:requests:loads;date:requests:loads}, which the helpers
 * turn into records and back, so a row shows the state before and after as text. The first tests
 * call KPreloadStatisticMerge directly, the next ones cover the XML text and the ways of reading
 * it, and the last ones run whole saves in temporary folders. A fixed date is passed in as today,
 * so the age of a day doesn't depend on when the tests run.
 */
#include "preloadtestdata.h"
#include "ui/preload/kpreloadstatisticfile.h"
#include "ui/preload/kpreloadstatisticmerge.h"
#include "ui/preload/kpreloadstatisticreader.h"
#include "ui/preload/preloadstatisticcfg.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDir>
#include <QDomDocument>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace preloadtestdata;

namespace {

const QDate today(2024, 3, 18);
// Base for the request times. Only the distance from it is recorded: a request at initMs + 9000
// becomes the sample 9000.
const qint64 initMs = 1710720000000;

// Ignores its events; filePlace() only needs an object to pass to dataDirOfLogin().
class TestCloudSvrProxy : public KCloudSvrProxy
{
public:
    void onNuboEvent(const QString &, const QVariantMap &) override { }
};

// A file that can't be opened gives the same empty result as an empty one, so compare only with
// text that isn't empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    // Creates the file's folder first, as the tests that use this don't call ensureFolder(). If
    // that fails, the open below fails and false is returned.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Builds one page's run from the short notation. An empty ownDays leaves collectInfo as
// constructed; otherwise the days are wrapped into a full entry, such as
// SharePage{2024-03-17:3000:}, for the parser.
KPreloadPageRun makeRun(const QString &key, qint64 requestAfterMs, const QString &loads,
    const QString &ownDays = QString())
{
    KPreloadPageRun run;
    run.pageKey = key;
    run.initTimeMs = initMs;
    // Zero means that no request came, so a negative delay must not be added to initMs.
    run.firstRequestTimeMs = requestAfterMs >= 0 ? initMs + requestAfterMs : 0;
    run.loadIntervals = parseInts(loads);
    if (!ownDays.isEmpty())
        run.collectInfo = parseEntry(key + QLatin1Char('{') + ownDays + QLatin1Char('}'));
    return run;
}

// One element of a written file, in document order.
struct Row
{
    int depth;
    QString tag;
    QString attributes;
    QString text;
};

// Walks the tree parent first, so the rows come out in document order with their depth.
void collectRows(const QDomElement &element, int depth, QVector<Row> &rows)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes << attribute.name() + QStringLiteral("=\"") + attribute.value()
                + QLatin1Char('"');
    }
    // The attribute map has no fixed order; sorting makes index come before type in each row.
    attributes.sort();
    // Text is taken only from an element whose single child is text. For a parent element, text()
    // would join the text of everything below it.
    const bool textOnly = element.childNodes().count() == 1 && element.firstChild().isText();
    rows.append({ depth, element.tagName(), attributes.join(QLatin1Char(' ')),
        textOnly ? element.text() : QString() });
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        collectRows(child, depth + 1, rows);
}

struct MergeRow
{
    // The statistics file's page entries before the merge.
    QString file;
    // This run's page: its key, how long after its view was made the first request came (-1:
    // none), its load times and the days it brings of its own.
    QString runKey;
    // 64 bits wide, so that a row can hold a delay beyond the int range.
    qint64 requestAfterMs;
    QString loads;
    QString ownDays;
    // The page entries after the merge.
    QString expected;
};

} // namespace

// Lets QtTest carry the struct as a column type. The macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(MergeRow)

class TestPreloadStats : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void delay_data();
    void delay();
    void fileText();
    void roundTrip();
    void read_data();
    void read();
    void readKeptLeavesOutOnlyWhatTheMergeDrops_data();
    void readKeptLeavesOutOnlyWhatTheMergeDrops();
    void largeFileKeepsOnlyTheDaysInBounds();
    void readMissingFileGivesDefaults();
    void unreadableFile();
    void firstSaveWritesDefaultsAndToday();
    void secondProcessSavesLater();
    void failedReadKeepsFile_data();
    void failedReadKeepsFile();
    void pruneBoundOfSave_data();
    void pruneBoundOfSave();
    void saveReplacesFileWhole();
    void filePlace();
};

void TestPreloadStats::merge_data()
{
    QTest::addColumn<MergeRow>("row");

    // An empty record gains both the page and its day.
    QTest::newRow("no file") << MergeRow { "", "SharePage", qint64(9000), "1500,2500", "",
        "SharePage{2024-03-18:9000:1500,2500}" };
    // New samples go behind those already there: 9000 after 11000, 1500 after 1000.
    QTest::newRow("day of today in the file") << MergeRow { "SharePage{2024-03-18:11000:1000}",
        "SharePage", qint64(9000), "1500", "", "SharePage{2024-03-18:11000,9000:1000,1500}" };
    // A run without a request still adds its load times to the day.
    QTest::newRow("no request in this run") << MergeRow { "SharePage{2024-03-18:11000:1000}",
        "SharePage", qint64(-1), "700", "", "SharePage{2024-03-18:11000:1000,700}" };
    // 3599999 is the largest delay that may join an existing day; one millisecond more is refused
    // in the next row.
    QTest::newRow("request just under an hour joins the day")
        << MergeRow { "SharePage{2024-03-18:11000:}", "SharePage", qint64(3599999), "", "",
               "SharePage{2024-03-18:11000,3599999:}" };
    // Only the request is dropped; the load time 1500 from the same run is still added.
    QTest::newRow("request of an hour dropped from an existing day")
        << MergeRow { "SharePage{2024-03-18:11000:}", "SharePage", qint64(3600000), "1500", "",
               "SharePage{2024-03-18:11000:1500}" };
    // The hour limit applies when adding to an existing day. Here the day is made new from the
    // run, and 3600000 stays.
    QTest::newRow("request of an hour kept in a new day")
        << MergeRow { "SharePage{2024-03-17:5000:}", "SharePage", qint64(3600000), "", "",
               "SharePage{2024-03-17:5000:;2024-03-18:3600000:}" };
    // Cut to 32 bits, 4294970000 would become 2704 and pass for a normal delay. The limit
    // therefore has to be tested on the 64-bit value.
    QTest::newRow("request beyond the int range dropped, not wrapped")
        << MergeRow { "SharePage{2024-03-18:11000:}", "SharePage", qint64(4294970000LL), "", "",
               "SharePage{2024-03-18:11000:}" };
    // The bound is inclusive: March 3 is exactly 15 days before March 18 and stays, while March 2
    // is 16 days before and goes.
    QTest::newRow("day past maxStatisticDays removed")
        << MergeRow { "SharePage{2024-03-02:5000:;2024-03-03:6000:}", "SharePage", qint64(9000), "",
               "", "SharePage{2024-03-03:6000:;2024-03-18:9000:}" };
    // An entry new to the file starts from the run's own days. Its day of today already holds
    // 4000, so 9000 is added there and no second day is made.
    QTest::newRow("page the file lacks joins its own day of today")
        << MergeRow { "Other{2024-03-18::}", "SharePage", qint64(9000), "1500",
               "2024-03-17:3000:;2024-03-18:4000:",
               "Other{2024-03-18::} SharePage{2024-03-17:3000:;2024-03-18:4000,9000:1500}" };
    // Every entry ends up with a day of today, even without a sample: the old page that this run
    // didn't open, and the new page that saw no request.
    QTest::newRow("entry without a page of this run gets an empty day")
        << MergeRow { "Other{2024-03-10:5000:}", "SharePage", qint64(-1), "", "",
               "Other{2024-03-10:5000:;2024-03-18::} SharePage{2024-03-18::}" };
    // Duplicate keys are neither joined nor skipped, so the sample 9000 lands in both entries.
    QTest::newRow("same key twice: both merged")
        << MergeRow { "SharePage{2024-03-18:1000:} SharePage{2024-03-18:2000:}", "SharePage",
               qint64(9000), "", "",
               "SharePage{2024-03-18:1000,9000:} SharePage{2024-03-18:2000,9000:}" };
}

void TestPreloadStats::merge()
{
    QFETCH(MergeRow, row);

    PreloadStatisticCfg record = makeRecord(15, 10000, 2000, row.file);
    KPreloadStatisticMerge::mergeStatisticInfo(
        record, { makeRun(row.runKey, row.requestAfterMs, row.loads, row.ownDays) }, 15, today);
    QCOMPARE(entriesText(record.PageLoadInfoCollection), row.expected);
    // The merge changes pages only; the bounds stored in the record stay as they were.
    QCOMPARE(boundsText(record.commonInfo), QStringLiteral("15/10000/2000"));
}

void TestPreloadStats::delay_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("expectedDelay");
    QTest::addColumn<QString>("keptHistory");

    // Without any request sample the delay is 0, not the lower bound.
    QTest::newRow("empty history") << "SharePage{}" << 0 << "SharePage{}";
    // Requests average (9000 + 11000) / 2 = 10000 and loads (1500 + 2500) / 2 = 2000, which leaves
    // 8000, inside the bounds.
    QTest::newRow("request less load")
        << "SharePage{2024-03-17:9000:1500;2024-03-18:11000:2500}" << 8000
        << "SharePage{2024-03-17:9000:1500;2024-03-18:11000:2500}";
    // Nothing is subtracted when there are no load times; the average 15000 is cut to the upper
    // bound of 10000.
    QTest::newRow("no load samples, above the upper bound")
        << "SharePage{2024-03-18:14000,16000:}" << 10000 << "SharePage{2024-03-18:14000,16000:}";
    // 2500 - 1000 = 1500 is raised to the lower bound of 2000.
    QTest::newRow("below the lower bound")
        << "SharePage{2024-03-18:2500:1000}" << 2000 << "SharePage{2024-03-18:2500:1000}";
    // Load times alone give 0: no negative delay, and no rise to 2000.
    QTest::newRow("load samples only")
        << "SharePage{2024-03-18::1500}" << 0 << "SharePage{2024-03-18::1500}";
    // Both days are older than 15 days, so the history ends up empty and counts like one without
    // samples.
    QTest::newRow("all days too old")
        << "SharePage{2024-03-01:9000:;2024-03-02:9000:}" << 0 << "SharePage{}";
    // Were the old day counted, the average would be (90000 + 5000) / 2 = 47500 and the result
    // 10000 instead of 5000.
    QTest::newRow("old day dropped before averaging")
        << "SharePage{2024-03-01:90000:;2024-03-18:5000:}" << 5000 << "SharePage{2024-03-18:5000:}";
    // A date that can't be parsed has no age and a future one isn't old, so both stay: (4000 +
    // 6000) / 2 = 5000.
    QTest::newRow("unparsable and future dates count")
        << "SharePage{someday:4000:;2024-04-01:6000:}" << 5000
        << "SharePage{someday:4000:;2024-04-01:6000:}";
    // Each sum is near 4000000000, past the int maximum of 2147483647, so it needs a wider type.
    // The averages differ by 5000.
    QTest::newRow("sums beyond the int range")
        << "SharePage{2024-03-18:2000000000,2000000000:1999995000,1999995000}" << 5000
        << "SharePage{2024-03-18:2000000000,2000000000:1999995000,1999995000}";
}

void TestPreloadStats::delay()
{
    QFETCH(QString, history);
    QFETCH(int, expectedDelay);
    QFETCH(QString, keptHistory);

    // Not const: the calculation also removes days that are too old from the entry, which the
    // second comparison checks.
    PageLoadCollectInfo entry = parseEntry(history);
    PageCommonInfo bounds;
    bounds.maxStatisticDays = 15;
    bounds.maxPreLoadDelay = 10000;
    bounds.minPreLoadDelay = 2000;
    QCOMPARE(KPreloadStatisticMerge::calcPreloadDelay(entry, bounds, today), expectedDelay);
    QCOMPARE(entryText(entry), keptHistory);
}

void TestPreloadStats::fileText()
{
    const PreloadStatisticCfg record
        = makeRecord(15, 10000, 2000, QStringLiteral("SharePage{2024-03-18:9000:1500,2500}"));
    const QString text = QString::fromUtf8(KPreloadStatisticFile::fileText(record));

    // The parsed tree is checked first for order, attributes and values, then the raw text for its
    // layout, which a parser would hide.
    QDomDocument document;
    QVERIFY(document.setContent(text));
    QVector<Row> rows;
    collectRows(document.documentElement(), 0, rows);
    const QVector<Row> expected = {
        { 0, "PreloadStatisticCfg", "", "" },
        { 1, "PageCommonInfo", "", "" },
        { 2, "maxStatisticDays", "", "15" },
        { 2, "maxPreLoadDelay", "", "10000" },
        { 2, "minPreLoadDelay", "", "2000" },
        { 1, "PageLoadInfoCollection", "type=\"array\"", "" },
        { 2, "PageLoadCollectInfo", "", "" },
        { 3, "pageTypeKey", "", "SharePage" },
        { 3, "dailyPageLoadInfoCollection", "type=\"array\"", "" },
        { 4, "DailyPageLoadInfo", "", "" },
        { 5, "statisticDate", "", "2024-03-18" },
        { 5, "processStartLoadPageCollection", "type=\"array\"", "" },
        { 6, "item", "index=\"0\" type=\"int\"", "9000" },
        { 5, "pageLoadIntervalCollection", "type=\"array\"", "" },
        { 6, "item", "index=\"0\" type=\"int\"", "1500" },
        { 6, "item", "index=\"1\" type=\"int\"", "2500" },
    };
    // Sizes are compared first because the loop indexes both lists with the same i.
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).depth, expected.at(i).depth);
        QCOMPARE(rows.at(i).tag, expected.at(i).tag);
        QCOMPARE(rows.at(i).attributes, expected.at(i).attributes);
        QCOMPARE(rows.at(i).text, expected.at(i).text);
    }

    // One element per line, one space per level, no declaration, line feeds.
    QVERIFY(!text.contains(QLatin1String("<?xml")));
    QVERIFY(!text.contains(QLatin1Char('\r')));
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    // The text ends with a line feed, which would otherwise add an empty last part to the count.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each of the 16 elements has a line of its own, and the 8 that have child elements need
    // another for the closing tag.
    QCOMPARE(lines.size(), 16 + 8);
    QCOMPARE(lines.first(), QStringLiteral("<PreloadStatisticCfg>"));
    QCOMPARE(lines.at(1), QStringLiteral(" <PageCommonInfo>"));
    QCOMPARE(lines.at(2), QStringLiteral("  <maxStatisticDays>15</maxStatisticDays>"));
    QCOMPARE(lines.last(), QStringLiteral("</PreloadStatisticCfg>"));

    // An element without children is one empty-element tag.
    const QString empty = QString::fromUtf8(KPreloadStatisticFile::fileText(
        makeRecord(15, 10000, 2000, QStringLiteral("SharePage{2024-03-18::}"))));
    QVERIFY(
        empty.contains(QLatin1String("    <processStartLoadPageCollection type=\"array\"/>\n")));
}

void TestPreloadStats::roundTrip()
{
    // Bounds other than the defaults 15/10000/2000, so a reader that fell back on defaults would
    // be noticed.
    const PreloadStatisticCfg written = makeRecord(7, 9000, 1000,
        QStringLiteral("SharePage{2024-03-17:9000,8000:1500;2024-03-18::} Other{2024-03-18:1:2}"));
    PreloadStatisticCfg read;
    QVERIFY(read.fromXml(KPreloadStatisticFile::fileText(written)));
    QCOMPARE(entriesText(read.PageLoadInfoCollection), entriesText(written.PageLoadInfoCollection));
    QCOMPARE(boundsText(read.commonInfo), QStringLiteral("7/9000/1000"));
    // The text comparisons above show a readable difference on failure; this one covers the
    // records as a whole.
    QVERIFY(read == written);
}

void TestPreloadStats::read_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isRead");
    QTest::addColumn<QString>("bounds");
    QTest::addColumn<QString>("entries");

    // Kept apart from the root element so that the same content can also be put under a wrong
    // root.
    const QByteArray body = "<PageCommonInfo><maxStatisticDays>15</maxStatisticDays>"
                            "<maxPreLoadDelay>10000</maxPreLoadDelay>"
                            "<minPreLoadDelay>2000</minPreLoadDelay></PageCommonInfo>"
                            "<PageLoadInfoCollection type=\"array\"><PageLoadCollectInfo>"
                            "<pageTypeKey>SharePage</pageTypeKey>"
                            "<dailyPageLoadInfoCollection type=\"array\"><DailyPageLoadInfo>"
                            "<statisticDate>2024-03-18</statisticDate>"
                            "<processStartLoadPageCollection type=\"array\">"
                            "<item type=\"int\" index=\"0\">9000</item>"
                            "</processStartLoadPageCollection>"
                            "</DailyPageLoadInfo></dailyPageLoadInfoCollection>"
                            "</PageLoadCollectInfo></PageLoadInfoCollection>";
    const QByteArray file = "<PreloadStatisticCfg>" + body + "</PreloadStatisticCfg>";

    QTest::newRow("plain") << file << true << "15/10000/2000"
                           << "SharePage{2024-03-18:9000:}";
    // Bounds missing from a file that does exist read as 0; the defaults are not filled in. Line
    // breaks and indentation don't disturb the fields.
    QTest::newRow("indented as written")
        << QByteArray("<PreloadStatisticCfg>\n <PageCommonInfo>\n  <maxStatisticDays>15"
                      "</maxStatisticDays>\n </PageCommonInfo>\n</PreloadStatisticCfg>\n")
        << true << "15/0/0"
        << "";
    QTest::newRow("xml declaration")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + file << true << "15/10000/2000"
        << "SharePage{2024-03-18:9000:}";
    // Order doesn't matter and unknown elements are passed over. List items count whatever their
    // tag, an item that isn't a number ("x") reads as 0, and of two dates the first wins. The
    // missing maxPreLoadDelay gives the 0 in 4/0/3.
    QTest::newRow("other order and unknown elements") << QByteArray(
        "<PreloadStatisticCfg><extra>1</extra>"
        "<PageLoadInfoCollection type=\"array\"><PageLoadCollectInfo>"
        "<dailyPageLoadInfoCollection type=\"array\"><DailyPageLoadInfo>"
        "<pageLoadIntervalCollection><i>7</i><i>x</i></pageLoadIntervalCollection>"
        "<statisticDate>2024-03-18</statisticDate><statisticDate>no</statisticDate>"
        "</DailyPageLoadInfo></dailyPageLoadInfoCollection>"
        "<pageTypeKey>SharePage</pageTypeKey>"
        "</PageLoadCollectInfo></PageLoadInfoCollection>"
        "<PageCommonInfo><minPreLoadDelay>3</minPreLoadDelay>"
        "<maxStatisticDays>4</maxStatisticDays></PageCommonInfo>"
        "</PreloadStatisticCfg>") << true << "4/0/3"
                                                      << "SharePage{2024-03-18::7,0}";
    // A comment matters only as the first child of PageCommonInfo: the bounds read as 0, while the
    // comment ahead of the page list does no harm.
    QTest::newRow("comment before the int fields leaves them unread")
        << QByteArray("<PreloadStatisticCfg><PageCommonInfo><!-- bounds -->"
                      "<maxStatisticDays>15</maxStatisticDays></PageCommonInfo>"
                      "<!-- pages --><PageLoadInfoCollection type=\"array\">"
                      "<PageLoadCollectInfo><pageTypeKey>SharePage</pageTypeKey>"
                      "</PageLoadCollectInfo></PageLoadInfoCollection></PreloadStatisticCfg>")
        << true << "0/0/0"
        << "SharePage{}";
    // Both entries are kept in order; reading doesn't join duplicates.
    QTest::newRow("same key twice")
        << QByteArray("<PreloadStatisticCfg><PageLoadInfoCollection type=\"array\">"
                      "<PageLoadCollectInfo><pageTypeKey>SharePage</pageTypeKey>"
                      "</PageLoadCollectInfo><PageLoadCollectInfo>"
                      "<pageTypeKey>SharePage</pageTypeKey></PageLoadCollectInfo>"
                      "</PageLoadInfoCollection></PreloadStatisticCfg>")
        << true << "0/0/0"
        << "SharePage{} SharePage{}";
    QTest::newRow("other root") << "<Statistics>" + body + "</Statistics>" << false << "0/0/0"
                                << "";
    // Unlike the XML declaration above, a comment ahead of the root makes the whole file count as
    // corrupt.
    QTest::newRow("comment before the root") << "<!-- saved -->" + file << false << "0/0/0"
                                             << "";
    QTest::newRow("not xml") << QByteArray("maxStatisticDays=15\n") << false << "0/0/0"
                             << "";
    // Nothing from the readable half may reach the record; a partial history would look like a
    // real one.
    QTest::newRow("cut short") << file.left(file.size() / 2) << false << "0/0/0"
                               << "";
    // An existing file of zero bytes is corrupt, not missing, so it brings no default bounds.
    QTest::newRow("empty") << QByteArray() << false << "0/0/0"
                           << "";
}

void TestPreloadStats::read()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isRead);
    QFETCH(QString, bounds);
    QFETCH(QString, entries);

    QTemporaryDir dir;
    const KPreloadStatisticFile file(dir.path());
    QVERIFY(writeAll(file.filePath(), text));
    PreloadStatisticCfg record;
    const KPreloadStatisticFile::ReadResult result = file.read(record);
    QCOMPARE(result == KPreloadStatisticFile::ReadResult::Read, isRead);
    // Rules out Missing and Unreadable: the file is there and opens, only its content is refused.
    if (!isRead)
        QCOMPARE(result, KPreloadStatisticFile::ReadResult::Corrupt);
    QCOMPARE(boundsText(record.commonInfo), bounds);
    QCOMPARE(entriesText(record.PageLoadInfoCollection), entries);
}

namespace {

// These builders put XML together piece by piece, which allows orders, comments and wrong nesting
// that fileText() doesn't write. A day made here has one request and no list of load times.
QByteArray dayXml(const QByteArray &date, int sample)
{
    return "<DailyPageLoadInfo><statisticDate>" + date
        + "</statisticDate><processStartLoadPageCollection type=\"array\"><item type=\"int\" "
          "index=\"0\">"
        + QByteArray::number(sample)
        + "</item></processStartLoadPageCollection></DailyPageLoadInfo>";
}

QByteArray boundsXml(int maxDays)
{
    return "<PageCommonInfo><maxStatisticDays>" + QByteArray::number(maxDays)
        + "</maxStatisticDays><maxPreLoadDelay>10000</maxPreLoadDelay>"
          "<minPreLoadDelay>2000</minPreLoadDelay></PageCommonInfo>";
}

QByteArray pagesXml(const QByteArray &entries)
{
    return "<PageLoadInfoCollection type=\"array\">" + entries + "</PageLoadInfoCollection>";
}

QByteArray daysXml(const QByteArray &days)
{
    return "<dailyPageLoadInfoCollection type=\"array\">" + days + "</dailyPageLoadInfoCollection>";
}

QByteArray rootXml(const QByteArray &content)
{
    return "<PreloadStatisticCfg>" + content + "</PreloadStatisticCfg>";
}

} // namespace

void TestPreloadStats::readKeptLeavesOutOnlyWhatTheMergeDrops_data()
{
    QTest::addColumn<QByteArray>("text");
    // -1: the file's own bound.
    QTest::addColumn<int>("bound");
    QTest::addColumn<bool>("isRead");
    QTest::addColumn<QString>("entries");

    // Seen from March 18 the days are 16, 15 and 0 days old, so a bound of 15 drops only the
    // first.
    const QByteArray threeDays
        = dayXml("2024-03-02", 5000) + dayXml("2024-03-03", 6000) + dayXml("2024-03-18", 9000);
    const QByteArray written = KPreloadStatisticFile::fileText(makeRecord(15, 10000, 2000,
        QStringLiteral("SharePage{2024-03-02:5000:;2024-03-03:6000:;2024-03-18:9000:} "
                       "Other{2024-01-01:1:}")));
    // Other loses its only day but stays as an empty entry, because the merge will give it a day
    // of today.
    QTest::newRow("the file's bound")
        << written << -1 << true << "SharePage{2024-03-03:6000:;2024-03-18:9000:} Other{}";
    // A bound passed in goes before the file's own 15: with 5, the day of March 3 goes as well.
    QTest::newRow("a bound given") << written << 5 << true << "SharePage{2024-03-18:9000:} Other{}";
    // Without a key the days are not pruned at all, not even the one 16 days old.
    QTest::newRow("entry without a key keeps its days")
        << rootXml(boundsXml(15)
               + pagesXml("<PageLoadCollectInfo>" + daysXml(threeDays) + "</PageLoadCollectInfo>"))
        << -1 << true << "{2024-03-02:5000:;2024-03-03:6000:;2024-03-18:9000:}";
    // The key may follow its days, so whether to drop them can't be settled by what came before
    // them.
    QTest::newRow("key after its days") << rootXml(boundsXml(15)
        + pagesXml("<PageLoadCollectInfo>" + daysXml(threeDays)
            + "<pageTypeKey>SharePage</pageTypeKey>"
              "</PageLoadCollectInfo>")) << -1
                                        << true << "SharePage{2024-03-03:6000:;2024-03-18:9000:}";
    // A comment as first child hides the key, so this entry is treated like the one without a key.
    QTest::newRow("comment before the key: no key, days kept")
        << rootXml(boundsXml(15)
               + pagesXml("<PageLoadCollectInfo><!-- page -->"
                          "<pageTypeKey>SharePage</pageTypeKey>"
                   + daysXml(threeDays) + "</PageLoadCollectInfo>"))
        << -1 << true << "{2024-03-02:5000:;2024-03-03:6000:;2024-03-18:9000:}";
    // The bound of 4 stands behind the pages it applies to and must still count: March 3, 15 days
    // back, is dropped.
    QTest::newRow("bounds after the pages") << rootXml(
        pagesXml("<PageLoadCollectInfo><pageTypeKey>SharePage</pageTypeKey>" + daysXml(threeDays)
            + "</PageLoadCollectInfo>")
        + boundsXml(4)) << -1 << true << "SharePage{2024-03-18:9000:}";
    // Only a date that can be read can be too old. The empty one and 18.03.2024 stay under a bound
    // of 1, while 2024-03-01 is dropped.
    QTest::newRow("undated and misdated days kept") << rootXml(boundsXml(1)
        + pagesXml("<PageLoadCollectInfo><pageTypeKey>SharePage</pageTypeKey>"
            + daysXml(dayXml("", 1) + dayXml("18.03.2024", 2) + dayXml("2024-03-01", 3))
            + "</PageLoadCollectInfo>")) << -1 << true
                                                    << "SharePage{:1:;18.03.2024:2:}";
    // The comment hides the date, so the day counts as undated and stays. The day inside the extra
    // element is no direct member of the list and appears in neither record.
    QTest::newRow("comment before the date: undated, kept") << rootXml(boundsXml(1)
        + pagesXml("<PageLoadCollectInfo><pageTypeKey>SharePage</pageTypeKey>"
            + daysXml("<DailyPageLoadInfo><!-- old --><statisticDate>2024-03-01"
                      "</statisticDate></DailyPageLoadInfo>"
                + QByteArray("<wrapped>") + dayXml("2024-03-02", 4) + "</wrapped>")
            + "</PageLoadCollectInfo>")) << -1 << true << "SharePage{::}";
    QTest::newRow("cut in the middle") << written.left(written.size() / 2) << -1 << false << "";
    // The first root is complete, but a second one after it breaks the XML, so the file is refused
    // as a whole.
    QTest::newRow("cut after the root") << written + "<PreloadStatisticCfg>" << -1 << false << "";
}

void TestPreloadStats::readKeptLeavesOutOnlyWhatTheMergeDrops()
{
    QFETCH(QByteArray, text);
    QFETCH(int, bound);
    QFETCH(bool, isRead);
    QFETCH(QString, entries);

    QTemporaryDir dir;
    const KPreloadStatisticFile file(dir.path());
    QVERIFY(writeAll(file.filePath(), text));
    const std::optional<int> given = bound >= 0 ? std::optional<int>(bound) : std::nullopt;
    PreloadStatisticCfg kept;
    PreloadStatisticCfg whole;
    const KPreloadStatisticFile::ReadResult result = file.readKept(kept, given, today);
    // Leaving days out must not change the verdict: readKept() and read() agree on broken files
    // too.
    QCOMPARE(result, file.read(whole));
    QCOMPARE(result == KPreloadStatisticFile::ReadResult::Read, isRead);
    QCOMPARE(entriesText(kept.PageLoadInfoCollection), entries);
    // Bounds come through unchanged, even when another bound was given for the pruning.
    QCOMPARE(boundsText(kept.commonInfo), boundsText(whole.commonInfo));

    // What the save makes of either record is the same file.
    const QVector<KPreloadPageRun> runs { makeRun("SharePage", 7000, "1200") };
    // The same bound that readKept() worked with: the given one, or else the file's.
    const int mergeBound = given.value_or(whole.commonInfo.maxStatisticDays);
    KPreloadStatisticMerge::mergeStatisticInfo(kept, runs, mergeBound, today);
    KPreloadStatisticMerge::mergeStatisticInfo(whole, runs, mergeBound, today);
    // Equal bytes prove that the days left out are ones the merge would have removed anyway. A day
    // dropped too eagerly would be missing from the kept side only.
    QCOMPARE(KPreloadStatisticFile::fileText(kept), KPreloadStatisticFile::fileText(whole));
}

void TestPreloadStats::largeFileKeepsOnlyTheDaysInBounds()
{
    const int oldDays = 30000;
    // One more than the bound of 15 written below: today plus the 15 days before it are all in
    // range.
    const int keptDays = 16;
    QByteArray days;
    // Counts back so that the last of the 30016 days is today. Index 30000 is then today minus 15,
    // the first day kept.
    const QDate firstOld = today.addDays(1 - oldDays - keptDays);
    for (int i = 0; i < oldDays + keptDays; ++i)
        days += dayXml(firstOld.addDays(i).toString(Qt::ISODate).toLatin1(), 1000 + i);
    const QByteArray text = rootXml(boundsXml(keptDays - 1)
        + pagesXml("<PageLoadCollectInfo><pageTypeKey>SharePage</pageTypeKey>" + daysXml(days)
            + "</PageLoadCollectInfo>"));
    // Makes sure the input really is large, should the day's XML ever get shorter.
    QVERIFY(text.size() > 5 * 1024 * 1024);

    QBuffer buffer;
    buffer.setData(text);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // The reader is driven directly here, since the count of days left out and the document it
    // builds can't be seen through KPreloadStatisticFile.
    KPreloadStatisticReader reader(std::nullopt, today);
    QDomDocument document;
    QCOMPARE(reader.read(&buffer, &document), KPreloadStatisticReader::Result::Parsed);
    QCOMPARE(reader.daysLeftOut(), oldDays);
    // The document built holds the days kept and no more.
    QCOMPARE(document.elementsByTagName(QStringLiteral("DailyPageLoadInfo")).size(), keptDays);

    QTemporaryDir dir;
    const KPreloadStatisticFile file(dir.path());
    QVERIFY(writeAll(file.filePath(), text));
    PreloadStatisticCfg record;
    QCOMPARE(file.readKept(record, std::nullopt, today), KPreloadStatisticFile::ReadResult::Read);
    QCOMPARE(record.PageLoadInfoCollection.size(), 1);
    const QVector<DailyPageLoadInfo> &read
        = record.PageLoadInfoCollection.first().dailyPageLoadInfoCollection;
    QCOMPARE(read.size(), keptDays);
    // The oldest day left is today minus 15, March 3; an error of one day at the bound would show
    // here.
    QCOMPARE(
        read.first().statisticDate, KPreloadStatisticMerge::dateText(today.addDays(1 - keptDays)));
    QCOMPARE(read.last().statisticDate, KPreloadStatisticMerge::dateText(today));
}

void TestPreloadStats::readMissingFileGivesDefaults()
{
    QTemporaryDir dir;
    const KPreloadStatisticFile file(dir.path());
    PreloadStatisticCfg record;
    // Only a missing file brings the default bounds; a corrupt or unreadable one leaves them at
    // 0/0/0.
    QCOMPARE(file.read(record), KPreloadStatisticFile::ReadResult::Missing);
    QCOMPARE(boundsText(record.commonInfo), QStringLiteral("15/10000/2000"));
    QVERIFY(record.PageLoadInfoCollection.isEmpty());

    // Braces are needed: with round brackets this line would declare a function. Without a path,
    // both read and save report NoPath.
    const KPreloadStatisticFile noPath { QString() };
    QCOMPARE(noPath.read(record), KPreloadStatisticFile::ReadResult::NoPath);
    QCOMPARE(noPath.save({ makeRun("SharePage", 9000, "") }, 15, today),
        KPreloadStatisticFile::SaveResult::NoPath);
}

void TestPreloadStats::unreadableFile()
{
    QTemporaryDir dir;
    const KPreloadStatisticFile file(dir.path());
    // A folder where the file should be: it exists and cannot be opened as a file.
    QVERIFY(QDir().mkpath(file.filePath()));
    PreloadStatisticCfg record;
    QCOMPARE(file.read(record), KPreloadStatisticFile::ReadResult::Unreadable);
    // Zeros instead of defaults, so a failed read can't pass for a first start.
    QCOMPARE(boundsText(record.commonInfo), QStringLiteral("0/0/0"));
}

void TestPreloadStats::firstSaveWritesDefaultsAndToday()
{
    QTemporaryDir dir;
    const KPreloadStatisticFile file(dir.path());
    QVERIFY(file.ensureFolder());
    QCOMPARE(file.save({ makeRun("SharePage", 9000, "1500,2500") }, 15, today),
        KPreloadStatisticFile::SaveResult::Saved);

    PreloadStatisticCfg record;
    QCOMPARE(file.read(record), KPreloadStatisticFile::ReadResult::Read);
    // The defaults given for a missing file are written out with the first save, so later reads
    // find them in the file.
    QCOMPARE(boundsText(record.commonInfo), QStringLiteral("15/10000/2000"));
    QCOMPARE(entriesText(record.PageLoadInfoCollection),
        QStringLiteral("SharePage{2024-03-18:9000:1500,2500}"));
}

void TestPreloadStats::secondProcessSavesLater()
{
    QTemporaryDir dir;
    const KPreloadStatisticFile first(dir.path());
    QVERIFY(first.ensureFolder());
    PreloadStatisticCfg startUp;
    QCOMPARE(first.read(startUp), KPreloadStatisticFile::ReadResult::Missing);

    // Both processes started before either saved; the later save keeps the earlier one's samples.
    QCOMPARE(first.save({ makeRun("SharePage", 9000, "1500") }, 15, today),
        KPreloadStatisticFile::SaveResult::Saved);
    // A second object on the same folder plays the second process. It has read nothing before its
    // save, so the earlier samples can only come from the file itself.
    const KPreloadStatisticFile second(dir.path());
    QCOMPARE(
        second.save({ makeRun("SharePage", 12000, "2500"), makeRun("Other", 3000, "") }, 15, today),
        KPreloadStatisticFile::SaveResult::Saved);

    PreloadStatisticCfg record;
    QCOMPARE(first.read(record), KPreloadStatisticFile::ReadResult::Read);
    // The later samples follow the earlier ones in the shared day, and the page new to the file is
    // added at the end.
    QCOMPARE(entriesText(record.PageLoadInfoCollection),
        QStringLiteral("SharePage{2024-03-18:9000,12000:1500,2500} Other{2024-03-18:3000:}"));
}

void TestPreloadStats::failedReadKeepsFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not xml") << QByteArray("garbage <<<");
    QTest::newRow("other root") << QByteArray("<Other><PageCommonInfo/></Other>");
    // Empty text is a marker: the test then puts a folder in the file's place.
    QTest::newRow("unreadable") << QByteArray();
}

void TestPreloadStats::failedReadKeepsFile()
{
    QFETCH(QByteArray, text);

    QTemporaryDir dir;
    const KPreloadStatisticFile file(dir.path());
    if (text.isEmpty())
        QVERIFY(QDir().mkpath(file.filePath()));
    else
        QVERIFY(writeAll(file.filePath(), text));

    // The save has to stop when the old content can't be read; writing on would replace the
    // history with this run alone.
    QCOMPARE(file.save({ makeRun("SharePage", 9000, "1500") }, 15, today),
        KPreloadStatisticFile::SaveResult::ReadFailed);
    if (text.isEmpty())
        QVERIFY(QFileInfo(file.filePath()).isDir());
    else
        QCOMPARE(readAll(file.filePath()), text);
}

void TestPreloadStats::pruneBoundOfSave_data()
{
    QTest::addColumn<bool>("runHasBound");
    QTest::addColumn<int>("runBound");
    QTest::addColumn<QString>("expected");

    // The stored day is 10 days old, so it goes under the run's bound of 5 but stays under the
    // file's 15.
    QTest::newRow("run's own bound") << true << 5 << "SharePage{2024-03-18:9000:}";
    QTest::newRow("run read no bound: the file's")
        << false << 0 << "SharePage{2024-03-08:4000:;2024-03-18:9000:}";
}

void TestPreloadStats::pruneBoundOfSave()
{
    QFETCH(bool, runHasBound);
    QFETCH(int, runBound);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const KPreloadStatisticFile file(dir.path());
    QVERIFY(file.ensureFolder());
    QVERIFY(file.write(makeRecord(15, 10000, 2000, QStringLiteral("SharePage{2024-03-08:4000:}"))));
    // No value is different from 0: it tells the save to use the bound stored in the file.
    const std::optional<int> bound = runHasBound ? std::optional<int>(runBound) : std::nullopt;
    QCOMPARE(file.save({ makeRun("SharePage", 9000, "") }, bound, today),
        KPreloadStatisticFile::SaveResult::Saved);
    PreloadStatisticCfg record;
    QCOMPARE(file.read(record), KPreloadStatisticFile::ReadResult::Read);
    QCOMPARE(entriesText(record.PageLoadInfoCollection), expected);
    // The run's bound of 5 is used for pruning only and is not written into the file.
    QCOMPARE(boundsText(record.commonInfo), QStringLiteral("15/10000/2000"));
}

void TestPreloadStats::saveReplacesFileWhole()
{
    QTemporaryDir dir;
    const KPreloadStatisticFile file(dir.path());
    QVERIFY(file.ensureFolder());
    QVERIFY(file.write(makeRecord(15, 10000, 2000, QStringLiteral("SharePage{2024-03-17:4000:}"))));
    // The keyword struct is required, because the function stat() has the same name. The empty
    // braces set the fields to zero.
    struct stat before
    {
    };
    QCOMPARE(::stat(QFile::encodeName(file.filePath()).constData(), &before), 0);

    QCOMPARE(file.save({ makeRun("SharePage", 9000, "") }, 15, today),
        KPreloadStatisticFile::SaveResult::Saved);

    // A new file took the old one's name: readers never see a half-written file.
    struct stat after
    {
    };
    QCOMPARE(::stat(QFile::encodeName(file.filePath()).constData(), &after), 0);
    // Writing into the old file would keep its inode number; a different one shows that another
    // file was put in its place.
    QVERIFY(before.st_ino != after.st_ino);
    // Hidden files are listed too, so a temporary or lock file left in the folder would fail here.
    QCOMPARE(QDir(QFileInfo(file.filePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("preLoadInfo.xml") });
}

void TestPreloadStats::filePlace()
{
    QCOMPARE(KPreloadStatisticFile::filePathIn(QStringLiteral("/data/user")),
        QStringLiteral("/data/user/preLoadCfg/preLoadInfo.xml"));
    // No data folder gives no path, rather than a relative one that would land in the working
    // directory.
    QVERIFY(KPreloadStatisticFile::filePathIn(QString()).isEmpty());

    KNuboIpcLoginCache cache;
    cache.isLogined = true;
    cache.cloudRootFolder = QStringLiteral("/data/first");
    cache.secondCloudRootFolder = QStringLiteral("/data/second");
    // The login has to be saved before the proxy is asked for its data folder.
    QVERIFY(saveLoginCache(cache));
    TestCloudSvrProxy proxy;
    // With both root folders set, the first one is used.
    QCOMPARE(KPreloadStatisticFile::dataDirOfLogin(&proxy), QStringLiteral("/data/first"));
    // A null proxy is allowed and gives an empty folder.
    QVERIFY(KPreloadStatisticFile::dataDirOfLogin(nullptr).isEmpty());
}

// Provides a main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestPreloadStats)

#include "tst_preloadstats.moc"
