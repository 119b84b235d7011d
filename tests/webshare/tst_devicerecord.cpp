/*
 * Checks KDeviceRecord in both directions: reading devices from a cloud process reply and writing
 * them as JSON for the page. The small builders at the top make replies with chosen ids, statuses
 * and messages, and idsOf() reduces the parsed records to their ids so that a row can compare
 * selection and order in one step. Single devices go through fromReplyDevice(), whole replies
 * through listFromResponse(), and the page side through toPageObject() and pageList().
 */
#include "webshare/kdevicerecord.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

QString responseText(const QJsonObject &response)
{
    return QString::fromUtf8(QJsonDocument(response).toJson(QJsonDocument::Compact));
}

// Carries neither client nor system details, so the list cases also run on devices with parts left
// out. The name follows from the id: "two" gets "two-name".
QJsonObject device(const QString &id, int status)
{
    return QJsonObject {
        { "identify_info", QJsonObject { { "device_id", id }, { "device_name", id + "-name" } } },
        { "status", status },
    };
}

QJsonObject successWith(const QJsonArray &devices, const QString &msg = QStringLiteral("success"))
{
    return QJsonObject { { "msg", msg }, { "data", QJsonObject { { "devices", devices } } } };
}

// Keeps the order of the records, which lets the comparison catch wrong sorting as well as wrong
// selection.
QStringList idsOf(const QList<KDeviceRecord> &devices)
{
    QStringList ids;
    for (const KDeviceRecord &record : devices)
        ids.append(record.deviceId);
    return ids;
}

} // namespace

// The device list's record: read from the cloud process's reply, written for the page.
class TestDeviceRecord : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryFieldFromItsSubObject();
    void missingPartsLeaveTheirFieldsEmpty_data();
    void missingPartsLeaveTheirFieldsEmpty();
    void responses_data();
    void responses();
    void pageObjectCarriesTheEightKeys();
};

void TestDeviceRecord::readsEveryFieldFromItsSubObject()
{
    const QJsonObject reply {
        { "identify_info",
            QJsonObject { { "app_id", "orvix-office" }, { "user_id", "42" },
                { "device_id", "ab12CD" }, { "device_name", "Desk" } } },
        { "client_info", QJsonObject { { "type", "pc" } } },
        { "os_info", QJsonObject { { "type", "linux" } } },
        { "status", 2 },
    };
    const KDeviceRecord record = KDeviceRecord::fromReplyDevice(reply, QStringLiteral("AB12cd"));
    QCOMPARE(record.appId, QStringLiteral("orvix-office"));
    QCOMPARE(record.userId, QStringLiteral("42"));
    QCOMPARE(record.deviceId, QStringLiteral("ab12CD"));
    QCOMPARE(record.deviceName, QStringLiteral("Desk"));
    QCOMPARE(record.deviceType, QStringLiteral("pc"));
    QCOMPARE(record.osType, QStringLiteral("linux"));
    QCOMPARE(record.status, 2);
    // The ids differ in letter case only.
    QVERIFY(record.currentDevice);
    // Here the last letter itself differs, "e" against "d", so ignoring the case must not make the
    // ids equal.
    QVERIFY(!KDeviceRecord::fromReplyDevice(reply, QStringLiteral("ab12ce")).currentDevice);
}

void TestDeviceRecord::missingPartsLeaveTheirFieldsEmpty_data()
{
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QStringList>("emptyFields");
    QTest::newRow("no identity") << "identify_info"
                                 << QStringList { "appId", "userId", "deviceId", "deviceName" };
    QTest::newRow("no client") << "client_info" << QStringList { "deviceType" };
    QTest::newRow("no system") << "os_info" << QStringList { "osType" };
}

void TestDeviceRecord::missingPartsLeaveTheirFieldsEmpty()
{
    QFETCH(QString, dropped);
    QFETCH(QStringList, emptyFields);
    QJsonObject reply {
        { "identify_info",
            QJsonObject { { "app_id", "a" }, { "user_id", "u" }, { "device_id", "d" },
                { "device_name", "n" } } },
        { "client_info", QJsonObject { { "type", "pc" } } },
        { "os_info", QJsonObject { { "type", "linux" } } },
    };
    // The reply starts out complete but for a status, so whatever is empty afterwards was emptied
    // by this one removal.
    reply.remove(dropped);
    const QJsonObject page = KDeviceRecord::fromReplyDevice(reply, QString()).toPageObject();
    // Goes through the keys of the page object and not through the expected list, so a field that
    // was emptied by mistake is noticed too.
    for (const QString &key : page.keys()) {
        // These two are no strings, and toString() gives an empty text for them whatever they
        // hold, so they would look empty in each row.
        if (key == QLatin1String("status") || key == QLatin1String("currentDevice"))
            continue;
        QCOMPARE(page.value(key).toString().isEmpty(), emptyFields.contains(key));
    }
    // Without "status" the device counts as status 0.
    QCOMPARE(page.value(QStringLiteral("status")).toInt(-1), 0);
}

void TestDeviceRecord::responses_data()
{
    QTest::addColumn<QString>("response");
    QTest::addColumn<QStringList>("ids");
    // Deliberately out of order, 2, 0, 1, so that "zero, one, two" can come from sorting alone.
    const QJsonArray three { device("two", 2), device("zero", 0), device("one", 1) };
    QTest::newRow("sorted by status")
        << responseText(successWith(three)) << QStringList { "zero", "one", "two" };
    QTest::newRow("msg in capitals")
        << responseText(successWith(three, "Success")) << QStringList { "zero", "one", "two" };
    // Of the three entries, an empty object, the number 7 and a device, just the device is left.
    QTest::newRow("empty and non-object entries skipped")
        << responseText(successWith({ QJsonObject(), 7, device("x", 0) })) << QStringList { "x" };
    QTest::newRow("msg not success") << responseText(successWith(three, "failed")) << QStringList();
    QTest::newRow("empty data") << responseText(
        QJsonObject { { "msg", "success" }, { "data", QJsonObject() } })
                                << QStringList();
    QTest::newRow("no devices") << responseText(successWith(QJsonArray())) << QStringList();
    // Text that cannot be parsed gives an empty list, the same result as an empty reply or a
    // message other than success.
    QTest::newRow("not JSON") << "{devices" << QStringList();
    QTest::newRow("missing response") << QString() << QStringList();
}

void TestDeviceRecord::responses()
{
    QFETCH(QString, response);
    QFETCH(QStringList, ids);
    QCOMPARE(idsOf(KDeviceRecord::listFromResponse(response, QStringLiteral("local"))), ids);
}

void TestDeviceRecord::pageObjectCarriesTheEightKeys()
{
    // Three fields are set and the rest left at their defaults; the page object must still have
    // its full set of keys.
    KDeviceRecord record;
    record.deviceId = QStringLiteral("d1");
    record.status = 3;
    record.currentDevice = true;
    const QJsonArray list = KDeviceRecord::pageList({ record, KDeviceRecord() });
    QCOMPARE(list.size(), 2);
    const QJsonObject first = list.at(0).toObject();
    QStringList keys = first.keys();
    keys.sort();
    QCOMPARE(keys,
        QStringList({ "appId", "currentDevice", "deviceId", "deviceName", "deviceType", "osType",
            "status", "userId" }));
    // Numbers and flags stay numbers and flags for the page.
    QVERIFY(first.value(QStringLiteral("status")).isDouble());
    QCOMPARE(first.value(QStringLiteral("status")).toInt(), 3);
    // Compared as a JSON value, so the text "true" or the number 1 would not pass for the flag.
    QCOMPARE(first.value(QStringLiteral("currentDevice")), QJsonValue(true));
    QCOMPARE(list.at(1).toObject().value(QStringLiteral("currentDevice")), QJsonValue(false));
}

QTEST_GUILESS_MAIN(TestDeviceRecord)
#include "tst_devicerecord.moc"
