/*
 * Drives the share dialog's telemetry end to end: a sender call on the shared collector is turned
 * into a record, passes the collection gates, and arrives as a GET at a local collect-sim process,
 * as an SDK event in a log file, or as an event posted through KDcInfoC. The tests steer it from
 * outside through settings files under the host home directory, and read the results back from the
 * simulator's records and the log files. init() deletes those files before each test, so a test
 * sets just the switches it needs. Slot order matters: the test that needs the SDK library absent
 * comes before gate(), which loads it for the rest of the process. Payload coding, parameter
 * building, zero trimming and sampling are checked directly, without a send.
 */
#include "services/telemetry/kcollectinfocontrol.h"
#include "services/telemetry/kcollectinfocontroldefault.h"
#include "services/telemetry/kinfocollectmanager.h"
#include "services/telemetry/kinfopayload.h"
#include "services/telemetry/kinforecord.h"
#include "services/telemetry/ksharefiledlginfocollector.h"
#include "support/collectsimprocess.h"

#include "hux/kcommonsettings.h"
#include "win/hosthome.h"
#include "win/registrysettings.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kdcinfocdetail.h"
#include "zeqlite/kdomainmgr.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Records carry this without braces and hyphens but with its case kept, so expectedHead() spells
// it abCD12.
const QString testGuid = QStringLiteral("{ab-CD-12}");
const QString testVersion = QStringLiteral("9.2.0.1");
// The leading zeros are deliberate: the records are expected to hold the channel untrimmed as
// 00042, although trimChannelZeros() turns the same text into 42.
const QString testChannel = QStringLiteral("00042");
// Tail of a file-share record, after pnum. The cloud upload record has the same dm but puts its
// event name in action, so it can't use this constant.
const QString shareModule = QStringLiteral("&action=share_file&dm=/orvix/revozuviro/info");

QString hostFile(const QString &relative)
{
    return win::hostHomeFile(relative);
}

// The QSettings object is local so that its destructor writes the change to the file before the
// next send. A longer-lived object could hold the value back until its next sync.
void setInfoCollect(const QString &key, const QVariant &value)
{
    QSettings store(hostFile(QStringLiteral("settings/infocollect.ini")), QSettings::IniFormat);
    store.setValue(key, value);
}

void setDomain(const QString &key, const QString &url)
{
    QSettings store(hostFile(QStringLiteral("settings/domains.ini")), QSettings::IniFormat);
    store.setValue(QStringLiteral("domains/") + key, url);
}

// A log that doesn't exist yet reads as empty text. A check that something is absent from the log
// therefore proves nothing until another check has found the expected line in it.
QString hostLog()
{
    QFile file(hostFile(QStringLiteral("logs/marlo-host.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The SDK events the stand-in recorded: one map of items per event.
QList<QHash<QString, QString>> sdkEvents()
{
    QList<QHash<QString, QString>> events;
    QFile file(hostFile(QStringLiteral("logs/telsdk.log")));
    if (!file.open(QIODevice::ReadOnly))
        return events;
    // The log holds one JSON object per line, so the newline at its end leaves an empty last
    // piece, which is skipped.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        QHash<QString, QString> items;
        // The event name shares the map with the items; the # keeps it apart from item keys such
        // as prop_p5. toString() gives empty text for a JSON value that isn't a string, so a
        // number in the log would fail the comparisons instead of being converted.
        items.insert(QStringLiteral("#event"), event.value(QStringLiteral("event")).toString());
        for (const QJsonValue &item : event.value(QStringLiteral("items")).toArray())
            items.insert(item.toArray().at(0).toString(), item.toArray().at(1).toString());
        events << items;
    }
    return events;
}

// One collector serves all tests, so state it remembers, such as the last clicked text, carries
// over from one test to the next. clickTextSequence() starts with a click of its own for that
// reason.
KShareFileDlgInfoCollector *collector()
{
    return KInfoCollectManager::instance()->shareFileDlgCollector();
}

// One combination of switches with the two outcomes expected from it. The outcomes are separate
// because some switches stop just one of the two routes.
struct GateRow
{
    // The collection switches of the info-collect settings.
    bool engine;
    // The "infodyn" domain; "#collector": the collect-sim's own address, empty: no domains.
    QString infodyn;
    // Opens the SDK route; the GET doesn't depend on it, as the "engine on" row shows with this
    // false and get true.
    bool reportAll;
    // The registry's "disableGlobalInfoCollect"; empty: unset.
    QString registryValue;
    // Stops the GET but leaves the SDK event, the reverse of the registry value, which stops the
    // SDK event but leaves the GET.
    bool globalDisable;
    // Whether the event reaches the collector, and the data-collection library.
    bool get;
    bool sdk;
};

} // namespace

// Lets QFETCH and addColumn carry the struct through QVariant; it has to stand outside the
// anonymous namespace, at global scope.
Q_DECLARE_METATYPE(GateRow)

class TestTelemetry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again before each data row, so rows can't
    // leak settings or log lines into one another.
    void init();

    // Runs before the SDK is loaded into this process.
    void sdkNotLoadedStillSends();

    void payloadCoding_data();
    void payloadCoding();
    void payloadDecodeRejects_data();
    void payloadDecodeRejects();
    void recordParams_data();
    void recordParams();
    void channelZeros_data();
    void channelZeros();
    void sampling();
    void oneCollector();

    void gate_data();
    void gate();
    void sdkValuesArriveWhole();

    void fileShareSenders_data();
    void fileShareSenders();
    void cloudUploadRecord();
    void clickTextSequence();
    void folderSenders_data();
    void folderSenders();

    void noShareHostSendsNothing();
    void failedDeliveries_data();
    void failedDeliveries();

private:
    // Gives p0 to p4, which the file-share records have in common; the caller appends p5 onwards.
    QString expectedHead(const QString &userField, const QString &event) const;

    CollectSimProcess collectSim;
    KDomainMgr domains;
    // Its existence is what lets folder events through. folderSenders() creates and destroys it to
    // test both cases, and it stays null in the other tests.
    std::unique_ptr<KDcInfoC> dcInfo;
};

// Wipes the host home directory first, so whatever that path points to is lost on each run. The
// GUID, version and channel are written once here because init() doesn't delete the store they
// live in.
void TestTelemetry::initTestCase()
{
    QDir(win::hostHomeDir()).removeRecursively();
    hux::KCommonSettings common;
    common.setValue(QStringLiteral("infoGUID"), testGuid);
    common.setValue(QStringLiteral("Version"), testVersion);
    common.setValue(QStringLiteral("DistSrc"), testChannel);
    // Writes the values out now, so that other settings objects reading the same store see them.
    common.sync();
    // start() returns error text, so an empty result means the simulator is running and hostText()
    // can be used.
    QVERIFY2(collectSim.start().isEmpty(), "collect-sim");
    KCoreApplication::instance()->setDomainMgr(&domains);
}

void TestTelemetry::init()
{
    QFile::remove(hostFile(QStringLiteral("settings/infocollect.ini")));
    QFile::remove(hostFile(QStringLiteral("settings/domains.ini")));
    QFile::remove(hostFile(QStringLiteral("registry.ini")));
    QFile::remove(hostFile(QStringLiteral("logs/telsdk.log")));
    QFile::remove(hostFile(QStringLiteral("logs/marlo-host.log")));
    // Without this entry the senders drop their events, as noShareHostSendsNothing() shows, so it
    // has to be put back after the file has been deleted.
    setInfoCollect(QStringLiteral("hosts/share"), collectSim.hostText());
    // gate() may have left a null domain manager behind, and failedDeliveries() a short timeout;
    // both are put back here, because a failed check returns early and would skip any cleanup at
    // the end of a test.
    KCoreApplication::instance()->setDomainMgr(&domains);
    KCollectInfoControlDefault::setTransferTimeoutMs(0);
    collectSim.clear();
}

// The four-argument arg() replaces all places in one pass, so a percent sign inside a value isn't
// taken for another place marker.
QString TestTelemetry::expectedHead(const QString &userField, const QString &event) const
{
    return QStringLiteral("p0=abCD12&p1=%1&p2=%2&p3=%3&p4=%4")
        .arg(userField, testVersion, testChannel, event);
}

// reportAll asks for the SDK route while the library isn't loaded. The GET must still arrive and
// no SDK event may be logged. Qt Test runs slots in declaration order, so moving this below gate()
// would defeat it.
void TestTelemetry::sdkNotLoadedStillSends()
{
    setInfoCollect(QStringLiteral("switches/reportAll"), true);
    collector()->sendIdentityInfo(QStringLiteral("u-1"), QStringLiteral("share"), true, 0);
    QVERIFY(collectSim.waitForRequests(1));
    QVERIFY(sdkEvents().isEmpty());
}

// Six bits make one character, taken from the lowest bit up, with A as 0 and _ as 63. Byte 80 hex
// has its low six bits clear, giving A, and its top two bits are 10 binary, or 2, giving C. For 01
// 02 the bits form 0201 hex: the low six are 1 (B), the next six 8 (I), the rest 0 (A).
void TestTelemetry::payloadCoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("coded");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("lowest bit first") << QByteArray::fromHex("01") << QStringLiteral("BA");
    QTest::newRow("highest bit spills") << QByteArray::fromHex("80") << QStringLiteral("AC");
    QTest::newRow("all ones") << QByteArray::fromHex("ff") << QStringLiteral("_D");
    QTest::newRow("two bytes") << QByteArray::fromHex("0102") << QStringLiteral("BIA");
    QTest::newRow("three bytes") << QByteArray::fromHex("010203") << QStringLiteral("BIwA");
    QTest::newRow("four bytes") << QByteArray::fromHex("01020304") << QStringLiteral("BIwAEA");
}

void TestTelemetry::payloadCoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, coded);
    QCOMPARE(encodeInfoPayload(bytes), coded);
    // There is no padding, so the length is the bit count divided by six, rounded up: 1 byte gives
    // 2 characters, 2 give 3, 3 give 4, and none gives 0.
    QCOMPARE(coded.size(), (4 * bytes.size() + 2) / 3);
    QByteArray back;
    QVERIFY(decodeInfoPayload(coded, &back));
    QCOMPARE(back, bytes);
}

// Each row breaks one rule of the coding. One character holds six bits, too few for a byte. In B_
// the second character supplies two bits of the byte and its other four must be zero, but _ sets
// all six.
void TestTelemetry::payloadDecodeRejects_data()
{
    QTest::addColumn<QString>("coded");
    QTest::newRow("character outside the table") << QStringLiteral("B+");
    QTest::newRow("length no byte count gives") << QStringLiteral("B");
    QTest::newRow("fill bits set") << QStringLiteral("B_");
}

void TestTelemetry::payloadDecodeRejects()
{
    QFETCH(QString, coded);
    QByteArray back;
    QVERIFY(!decodeInfoPayload(coded, &back));
}

void TestTelemetry::recordParams_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // Builds p0=v0&p1=v1 and so on, with no separator before the first, because buildInfoParams()
    // starts its own text without one when there are values.
    auto values = [](int count) {
        QString text;
        for (int index = 0; index < count; ++index)
            text += QStringLiteral("%1p%2=v%2")
                        .arg(index ? QStringLiteral("&") : QString())
                        .arg(index);
        return text;
    };
    QTest::newRow("none") << 0 << QStringLiteral("&pnum=0&action=act&dm=/m");
    QTest::newRow("three") << 3 << values(3) + QStringLiteral("&pnum=3&action=act&dm=/m");
    // pnum stops at 15 while the values themselves are all still written: 16 values run up to p15,
    // and 20 up to p19.
    QTest::newRow("sixteen") << 16 << values(16) + QStringLiteral("&pnum=15&action=act&dm=/m");
    QTest::newRow("twenty") << 20 << values(20) + QStringLiteral("&pnum=15&action=act&dm=/m");
}

void TestTelemetry::recordParams()
{
    QFETCH(int, count);
    QFETCH(QString, expected);
    QStringList list;
    for (int index = 0; index < count; ++index)
        list << QStringLiteral("v%1").arg(index);
    QCOMPARE(
        buildInfoParams(list, QStringLiteral("act"), QStringLiteral("/m"), QString()), expected);
    // A last argument that isn't empty adds sr at the end; with the empty one above, the key is
    // left out altogether.
    QCOMPARE(buildInfoParams({}, QStringLiteral("act"), QStringLiteral("/m"), QStringLiteral("20")),
        QStringLiteral("&pnum=0&action=act&dm=/m&sr=20"));
}

// Zeros that start a part are dropped only when something follows them in the text: 05 becomes 5
// and 07. becomes 7., but a run reaching the end, as in 12.000 or 000, is kept whole so that the
// part doesn't vanish.
void TestTelemetry::channelZeros_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("both runs") << QStringLiteral("012.05.1") << QStringLiteral("12.5.1");
    QTest::newRow("zeros to the end") << QStringLiteral("12.000") << QStringLiteral("12.000");
    QTest::newRow("zeros only") << QStringLiteral("000") << QStringLiteral("000");
    QTest::newRow("dot last") << QStringLiteral("07.") << QStringLiteral("7.");
    QTest::newRow("plain") << QStringLiteral("00042") << QStringLiteral("42");
}

void TestTelemetry::channelZeros()
{
    QFETCH(QString, channel);
    QFETCH(QString, trimmed);
    QCOMPARE(KCollectInfoControl::trimChannelZeros(channel), trimmed);
}

void TestTelemetry::sampling()
{
    KInfoCollectManager *control = KInfoCollectManager::instance();
    hux::KCommonSettings common;
    common.setValue(QStringLiteral("ICUOTPct"), QStringLiteral("99"));
    common.sync();
    int rate = 0;
    // The draw may differ from call to call, so one success would prove little. At 99 all twenty
    // must pass.
    for (int draw = 0; draw < 20; ++draw)
        QVERIFY(control->sample(&rate));
    QCOMPARE(rate, 1000);
    // Text that isn't a number is treated differently from a missing key: it yields rate 10, the
    // missing key 60. The results of these two draws are ignored because either outcome is
    // allowed; just the reported rate is fixed.
    common.setValue(QStringLiteral("ICUOTPct"), QStringLiteral("many"));
    common.sync();
    (void)control->sample(&rate);
    QCOMPARE(rate, 10);
    common.remove(QStringLiteral("ICUOTPct"));
    common.sync();
    (void)control->sample(&rate);
    QCOMPARE(rate, 60);
    // Percentage 0 lets only multiples of 100 through.
    QVERIFY(KCollectInfoControl::samplePasses(300, 0));
    QVERIFY(!KCollectInfoControl::samplePasses(301, 0));
}

void TestTelemetry::oneCollector()
{
    QVERIFY(collector());
    QCOMPARE(collector(), KInfoCollectManager::instance()->shareFileDlgCollector());
}

void TestTelemetry::gate_data()
{
    QTest::addColumn<GateRow>("row");
    const QString other = QStringLiteral("http://infodyn.orvix.example");
    const QString onHost = QStringLiteral("#collector");
    QTest::newRow("engine on") << GateRow { true, other, false, QString(), false, true, false };
    QTest::newRow("engine off, other host")
        << GateRow { false, other, true, QString(), false, false, false };
    // With the engine off, an event still goes if the share host is the same as the infodyn host.
    // Here both are the simulator; the row above differs in host and the row below has no domain
    // at all, and both stay silent.
    QTest::newRow("engine off, on infodyn")
        << GateRow { false, onHost, false, QString(), false, true, false };
    QTest::newRow("engine off, no infodyn")
        << GateRow { false, QString(), true, QString(), false, false, false };
    QTest::newRow("report all") << GateRow { true, other, true, QString(), false, true, true };
    // The registry value counts only as a DWORD that isn't zero: dword 1 stops the SDK event,
    // while dword 0 and the text 1 leave it alone. The GET goes in all three rows.
    QTest::newRow("report all, DWORD 1")
        << GateRow { true, other, true, QStringLiteral("dword:00000001"), false, true, false };
    QTest::newRow("report all, DWORD 0")
        << GateRow { true, other, true, QStringLiteral("dword:00000000"), false, true, true };
    QTest::newRow("report all, text 1")
        << GateRow { true, other, true, QStringLiteral("1"), false, true, true };
    QTest::newRow("global disable") << GateRow { true, other, true, QString(), true, false, true };
}

void TestTelemetry::gate()
{
    QFETCH(GateRow, row);

    // Static, so the rows share one handle, and load() on a later row succeeds at once. Nothing
    // unloads the library, and sdkValuesArriveWhole() relies on it still being there.
    static QLibrary sdkLibrary(
        QDir(qEnvironmentVariable("MARLO_LIB_DIR")).filePath(QStringLiteral("libtelsdk.so")));
    QVERIFY2(sdkLibrary.load(), qPrintable(sdkLibrary.errorString()));

    setInfoCollect(QStringLiteral("switches/engine0"), row.engine);
    setInfoCollect(QStringLiteral("switches/reportAll"), row.reportAll);
    setInfoCollect(QStringLiteral("switches/disableGlobal"), row.globalDisable);
    KDomainMgr noDomains;
    // No domains at all is modelled by a null manager, not by an empty address.
    if (row.infodyn.isEmpty())
        KCoreApplication::instance()->setDomainMgr(nullptr);
    else
        setDomain(QStringLiteral("infodyn"),
            row.infodyn == QLatin1String("#collector")
                ? QStringLiteral("http://") + collectSim.hostText()
                : row.infodyn);
    if (!row.registryValue.isEmpty()) {
        win::RegistrySettings key(
            QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Corvane\\Vuviro\\6.0\\Common"));
        key.setValue(QStringLiteral("disableGlobalInfoCollect"), row.registryValue);
    }

    collector()->sendIdentityInfo(QStringLiteral("u-1"), QStringLiteral("gate"), false, 0);
    // A second event that always goes marks the end of the first one's road.
    setInfoCollect(QStringLiteral("switches/engine0"), true);
    setInfoCollect(QStringLiteral("switches/disableGlobal"), false);
    // Keeps the marker out of the SDK log, so the event count below is 1 or 0 for the first event
    // alone.
    setInfoCollect(QStringLiteral("switches/reportAll"), false);
    collector()->sendIdentityInfo(QStringLiteral("u-1"), QStringLiteral("mark"), false, 0);
    // Waiting for the marker avoids a fixed delay in the rows where the first event must not
    // arrive.
    QVERIFY(collectSim.waitForRequests(row.get ? 2 : 1));
    const QStringList records = collectSim.records();
    QCOMPARE(records.size(), row.get ? 2 : 1);
    QCOMPARE(records.filter(QStringLiteral("p5=mark")).size(), 1);
    QCOMPARE(records.filter(QStringLiteral("p5=gate")).size(), row.get ? 1 : 0);
    const QList<QHash<QString, QString>> events = sdkEvents();
    QCOMPARE(events.size(), row.sdk ? 1 : 0);
    if (row.sdk) {
        QCOMPARE(
            events.first().value(QStringLiteral("#event")), QStringLiteral("feature_cloud_info"));
        QCOMPARE(events.first().value(QStringLiteral("prop_p5")), QStringLiteral("gate"));
        QCOMPARE(events.first().value(QStringLiteral("prop_action")), QStringLiteral("share_file"));
        QCOMPARE(events.first().value(QStringLiteral("prop_dm")),
            QStringLiteral("/orvix/revozuviro/info"));
    }
}

void TestTelemetry::sdkValuesArriveWhole()
{
    setInfoCollect(QStringLiteral("switches/reportAll"), true);
    // These characters would split or alter the value if the SDK items were cut out of the
    // finished record text instead of being passed one by one.
    const QString text = QStringLiteral("a&b=c%20d");
    collector()->sendClickInfo(QStringLiteral("u-1"), QStringLiteral("entry"), true, 1, text,
        QStringLiteral("/no/such/file.docx"));
    QVERIFY(collectSim.waitForRequests(1));
    const QList<QHash<QString, QString>> events = sdkEvents();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().value(QStringLiteral("prop_p8")), text);
    QCOMPARE(events.first().value(QStringLiteral("prop_p9")), QStringLiteral("docx"));
    // pnum counts p0 to p9, so it is 10. The suffix in p9 comes from the path alone, as the file
    // doesn't exist.
    QCOMPARE(events.first().value(QStringLiteral("prop_pnum")), QStringLiteral("10"));
    // The record goes unescaped inside the coded payload.
    QVERIFY(collectSim.records().first().contains(
        QStringLiteral("p8=") + text + QStringLiteral("&p9=docx")));
}

// The fields start at p5, after the common head, and pnum counts the head too: the identity row
// has p0 to p7, hence 8. Flags are written as 1 or 0.
void TestTelemetry::fileShareSenders_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("fields");
    QTest::newRow("identity, verified")
        << QStringLiteral("u-9") << QStringLiteral("identity")
        << QStringLiteral("newshare_identity") << QStringLiteral("p5=entry&p6=1&p7=0&pnum=8");
    QTest::newRow("identity, user 0")
        << QStringLiteral("0") << QStringLiteral("identity") << QStringLiteral("newshare_identity")
        << QStringLiteral("p5=entry&p6=1&p7=0&pnum=8");
    QTest::newRow("identity, no user")
        << QString() << QStringLiteral("identity") << QStringLiteral("newshare_identity")
        << QStringLiteral("p5=entry&p6=1&p7=0&pnum=8");
    // The sender takes the texts as A, B, C but the record holds them as A, C, B. The order is
    // part of the record format and must not be tidied.
    QTest::newRow("show: texts A C B")
        << QStringLiteral("u-9") << QStringLiteral("show") << QStringLiteral("newshare_show")
        << QStringLiteral("p5=entry&p6=0&p7=-4&p8=A&p9=C&p10=B&p11=txt&pnum=12");
    // A missing file still gives its suffix, and its size is 0 instead of an error.
    QTest::newRow("mask: missing file")
        << QStringLiteral("u-9") << QStringLiteral("mask missing")
        << QStringLiteral("newshare_mask")
        << QStringLiteral("p5=entry&p6=1&p7=0&p8=docx&p9=0&pnum=10");
    // p10 is the file size: the test writes hello, which is 5 bytes.
    QTest::newRow("upload: real file")
        << QStringLiteral("u-9") << QStringLiteral("upload") << QStringLiteral("newshare_upload")
        << QStringLiteral("p5=entry&p6=0&p7=1&p8=t&p9=txt&p10=5&pnum=11");
    QTest::newRow("makelink: no suffix") << QStringLiteral("u-9") << QStringLiteral("makelink")
                                         << QStringLiteral("newshare_makelink")
                                         << QStringLiteral("p5=entry&p6=1&p7=1&p8=t&p9=&pnum=10");
    QTest::newRow("linkset: caller's list")
        << QStringLiteral("u-9") << QStringLiteral("linkset") << QStringLiteral("newshare_linkset")
        << QStringLiteral("p5=a&p6=b&pnum=7");
}

void TestTelemetry::fileShareSenders()
{
    QFETCH(QString, userId);
    QFETCH(QString, sender);
    QFETCH(QString, event);
    QFETCH(QString, fields);
    QTemporaryDir folder;
    const QString textFile = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(textFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hello");
    }
    const QString entry = QStringLiteral("entry");
    KShareFileDlgInfoCollector *target = collector();
    if (sender == QLatin1String("identity"))
        target->sendIdentityInfo(userId, entry, true, 0);
    else if (sender == QLatin1String("show"))
        target->sendShowInfo(userId, entry, false, -4, QStringLiteral("A"), QStringLiteral("B"),
            QStringLiteral("C"), textFile);
    else if (sender == QLatin1String("mask missing"))
        target->sendMaskInfo(
            userId, entry, true, false, folder.filePath(QStringLiteral("gone.docx")));
    else if (sender == QLatin1String("upload"))
        target->sendUploadInfo(userId, entry, false, true, QStringLiteral("t"), textFile);
    else if (sender == QLatin1String("makelink"))
        target->sendMakeLinkInfo(userId, entry, true, true, QStringLiteral("t"),
            folder.filePath(QStringLiteral("README")));
    else if (sender == QLatin1String("linkset"))
        target->sendLinkSetInfo(userId, { QStringLiteral("a"), QStringLiteral("b") });
    QVERIFY(collectSim.waitForRequests(1));
    // An empty user and user 0 both mean nobody is signed in, and the UUID takes their place in
    // p1.
    const QString user
        = userId.isEmpty() || userId == QLatin1String("0") ? KDcInfoCDetail::getUuid() : userId;
    // Comparing the whole list also proves that one call makes exactly one record.
    QCOMPARE(collectSim.records(),
        QStringList { expectedHead(user, event) + QLatin1Char('&') + fields + shareModule });
    QVERIFY(collectSim.requests().first().startsWith(
        QStringLiteral("GET /orvixv6internet/infos.ads?v=D1S1E2&d=")));
}

// This record has its own layout: p0 joins GUID, hardware id and UUID with bars, p1 keeps the user
// 0 as given instead of replacing it, and the event name stands in action. The empty p5 still
// counts, making pnum 6.
void TestTelemetry::cloudUploadRecord()
{
    collector()->sendCloudUploadInfo(QStringLiteral("0"));
    QVERIFY(collectSim.waitForRequests(1));
    QCOMPARE(collectSim.records(),
        QStringList { QStringLiteral("p0=abCD12|%1|%2&p1=0&p2=%3&p3=%4&p4=share&p5=&pnum=6"
                                     "&action=orvixcloud_upload&dm=/orvix/revozuviro/info")
                          .arg(KDcInfoCDetail::getHdid(), KDcInfoCDetail::getUuid(), testVersion,
                              testChannel) });
}

// A click stores its text, and a close without a text of its own reports the stored one; showing a
// mask clears it. File and folder events share that one store, so the folder click sets the text
// for close 5 and the folder mask empties it for close 6.
void TestTelemetry::clickTextSequence()
{
    KShareFileDlgInfoCollector *target = collector();
    const QString user = QStringLiteral("u-9");
    const QString path = QStringLiteral("/x/a.pdf");
    target->sendClickInfo(user, QStringLiteral("e"), true, 1, QStringLiteral("qrcode"), path);
    target->sendCloseInfo(user, QStringLiteral("e"), true, 2, path, QString());
    target->sendCloseInfo(user, QStringLiteral("e"), true, 3, path, QStringLiteral("own"));
    target->sendMaskInfo(user, QStringLiteral("e"), false, false, path);
    target->sendCloseInfo(user, QStringLiteral("e"), true, 4, path, QString());
    target->sendFolderClickInfo(user, 0, QStringLiteral("folderTarget"));
    target->sendCloseInfo(user, QStringLiteral("e"), true, 5, path, QString());
    target->sendFolderMaskShowInfo(user);
    target->sendCloseInfo(user, QStringLiteral("e"), true, 6, path, QString());
    // One click, one mask and five closes make seven GETs. The two folder events go through
    // KDcInfoC, so waiting for nine would time out.
    QVERIFY(collectSim.waitForRequests(7));
    // GETs travel side by side, so they arrive in any order; the number tells them apart.
    QMap<int, QString> closeTexts;
    for (const QString &record : collectSim.records()) {
        if (record.contains(QStringLiteral("p4=newshare_close")))
            closeTexts.insert(
                record.section(QStringLiteral("&p7="), 1).section(QLatin1Char('&'), 0, 0).toInt(),
                record.section(QStringLiteral("&p8="), 1).section(QLatin1Char('&'), 0, 0));
    }
    QCOMPARE(closeTexts.values(),
        QStringList({ QStringLiteral("qrcode"), QStringLiteral("own"), QString(),
            QStringLiteral("folderTarget"), QString() }));
}

// The expected fields are sorted key=value pairs joined by semicolons. Arguments that don't appear
// are dropped by the sender: the number 2 of the click, the text of the close, and the message of
// a successful makelink.
void TestTelemetry::folderSenders_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("fields");
    QTest::newRow("setting show") << "settingshow"
                                  << "orvixshare_folder_settingshow"
                                  << "";
    QTest::newRow("click") << "click"
                           << "orvixshare_folder_click"
                           << "target=members";
    QTest::newRow("close") << "close"
                           << "orvixshare_folder_close"
                           << "";
    QTest::newRow("makelink ok, message given") << "makelink ok"
                                                << "orvixshare_folder_makelink"
                                                << "status=normal";
    QTest::newRow("makelink failed") << "makelink error"
                                     << "orvixshare_folder_makelink"
                                     << "errormsg=boom;status=error";
    QTest::newRow("mask show") << "mask"
                               << "orvixshare_folder_show"
                               << "status=mask";
    QTest::newRow("show 0") << "show 0"
                            << "orvixshare_folder_show"
                            << "status=normal";
    // States 1 and 2 both report an error, and an empty message leaves errormsg out. State 3 is
    // unknown: its status is empty and the message is dropped although one was given.
    QTest::newRow("show 2") << "show 2"
                            << "orvixshare_folder_show"
                            << "errormsg=boom;status=error";
    QTest::newRow("show 1, no message") << "show 1 quiet"
                                        << "orvixshare_folder_show"
                                        << "status=error";
    QTest::newRow("show 3") << "show 3"
                            << "orvixshare_folder_show"
                            << "status=";
}

void TestTelemetry::folderSenders()
{
    QFETCH(QString, sender);
    QFETCH(QString, event);
    QFETCH(QString, fields);
    KShareFileDlgInfoCollector *target = collector();
    const QString user = QStringLiteral("u-9");
    const QString message = QStringLiteral("boom");
    auto send = [&] {
        if (sender == QLatin1String("settingshow"))
            target->sendFolderSettingShowInfo(user, { QStringLiteral("linkset") });
        else if (sender == QLatin1String("click"))
            target->sendFolderClickInfo(user, 2, QStringLiteral("members"));
        else if (sender == QLatin1String("close"))
            target->sendFolderCloseInfo(user, 2, QStringLiteral("text"));
        else if (sender == QLatin1String("makelink ok"))
            target->sendFolderMakeLinkInfo(user, true, message);
        else if (sender == QLatin1String("makelink error"))
            target->sendFolderMakeLinkInfo(user, false, message);
        else if (sender == QLatin1String("mask"))
            target->sendFolderMaskShowInfo(user);
        else if (sender.startsWith(QLatin1String("show ")))
            target->sendFolderShowInfo(user, sender.mid(5, 1).toInt(), QStringLiteral("item"),
                sender.endsWith(QLatin1String("quiet")) ? QString() : message);
    };
    // Without the host's object the event goes nowhere.
    dcInfo.reset();
    // Events of the previous row would otherwise still be listed, since the list is kept apart
    // from the object and outlives it.
    KDcInfoC::clearPostedEvents();
    send();
    QVERIFY(KDcInfoC::postedEvents().isEmpty());

    dcInfo = std::make_unique<KDcInfoC>();
    send();
    // Taken as a copy before the object goes away; its size of 1 also shows that the first,
    // dropped send wasn't kept for later.
    const QList<KDcInfoC::Event> posted = KDcInfoC::postedEvents();
    dcInfo.reset();
    QCOMPARE(posted.size(), 1);
    const KDcInfoC::Event &posted0 = posted.first();
    QCOMPARE(posted0.name, event);
    QStringList pairs;
    for (auto field = posted0.fields.cbegin(); field != posted0.fields.cend(); ++field)
        pairs << field.key() + QLatin1Char('=') + field.value();
    // The order in which the fields are stored isn't relied on, so the pairs are sorted before the
    // comparison.
    pairs.sort();
    QCOMPARE(pairs.join(QLatin1Char(';')), fields);
    QCOMPARE(posted0.arg1, 0);
    QCOMPARE(posted0.arg2, 0);
    QCOMPARE(posted0.probability, 1);
    QCOMPARE(posted0.flag, true);
    // Folder events must not also go out as GETs.
    QVERIFY(collectSim.requests().isEmpty());
}

// With an empty host both kinds of record are dropped and logged within the call, so the log can
// be read without waiting. The one later record shows that dropped events aren't queued and sent
// once a host is back.
void TestTelemetry::noShareHostSendsNothing()
{
    setInfoCollect(QStringLiteral("hosts/share"), QString());
    collector()->sendIdentityInfo(QStringLiteral("u-1"), QStringLiteral("e"), true, 0);
    collector()->sendCloudUploadInfo(QStringLiteral("u-1"));
    QVERIFY(hostLog().contains(QStringLiteral("newshare_identity dropped: no collection host")));
    QVERIFY(hostLog().contains(QStringLiteral("orvixcloud_upload dropped: no collection host")));
    setInfoCollect(QStringLiteral("hosts/share"), collectSim.hostText());
    collector()->sendIdentityInfo(QStringLiteral("u-1"), QStringLiteral("after"), true, 0);
    QVERIFY(collectSim.waitForRequests(1));
    QCOMPARE(collectSim.records().size(), 1);
    QVERIFY(collectSim.records().first().contains(QStringLiteral("p5=after")));
}

void TestTelemetry::failedDeliveries_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("logged");
    QTest::newRow("server error") << QStringList { QStringLiteral("--status"),
        QStringLiteral("500") } << QStringLiteral("share_file not delivered: HTTP 500");
    // The simulator accepts the request and stays silent until the transfer timeout cancels it,
    // which Qt reports as error 5. A refused connection is error 1.
    QTest::newRow("no answer") << QStringList { QStringLiteral("--no-answer") }
                               << QStringLiteral("share_file not delivered: network error 5");
    // #down is a marker for the test, not an argument for the simulator.
    QTest::newRow("collector down") << QStringList { QStringLiteral("#down") }
                                    << QStringLiteral("share_file not delivered: network error 1");
}

void TestTelemetry::failedDeliveries()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, logged);
    const int shortTimeoutMs = 300;
    // Short, so that the silent simulator is given up on well within the 5000 ms allowed for the
    // log line below.
    KCollectInfoControlDefault::setTransferTimeoutMs(shortTimeoutMs);
    CollectSimProcess failing;
    QVERIFY(failing.start(arguments.contains(QStringLiteral("#down")) ? QStringList() : arguments)
                .isEmpty());
    // Read while the process still runs. Stopping it afterwards leaves a real address with nobody
    // listening, which gives a refused connection.
    const QString host = failing.hostText();
    if (arguments.contains(QStringLiteral("#down")))
        failing.stop();
    setInfoCollect(QStringLiteral("hosts/share"), host);
    collector()->sendIdentityInfo(QStringLiteral("u-1"), QStringLiteral("secret-entry"), true, 0);
    QTRY_VERIFY_WITH_TIMEOUT(hostLog().contains(logged), 5000);
    // The log may name the module and the error, but neither the record's contents nor the
    // request's query. These checks follow the wait, when the failure line is known to be there.
    QVERIFY(!hostLog().contains(QStringLiteral("secret-entry")));
    QVERIFY(!hostLog().contains(QStringLiteral("v=D1S1E2")));
    // Later events still go.
    setInfoCollect(QStringLiteral("hosts/share"), collectSim.hostText());
    collector()->sendIdentityInfo(QStringLiteral("u-1"), QStringLiteral("later"), true, 0);
    QVERIFY(collectSim.waitForRequests(1));
    QVERIFY(collectSim.records().first().contains(QStringLiteral("p5=later")));
}

// The application object comes first because initTestCase() and init() reach it through
// instance(). The exit code is the number of failed tests, so 0 means success.
int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestTelemetry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_telemetry.moc"
