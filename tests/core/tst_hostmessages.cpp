/*
 * Sends host messages to the MarloModule singleton and checks the returned code together with the
 * number of notify() calls. The answer 99 comes back both for known messages and for text not
 * addressed to the module, so the callback count is needed to tell them apart. The slots share one
 * module and one settings file, and Qt Test runs them in declaration order, which the start-up
 * check depends on.
 */
#include "core/khostmessagecallback.h"
#include "core/marlomodule.h"
#include "win/hosthome.h"

#include <QtTest>

namespace {

class CountingCallback : public KHostMessageCallback
{
public:
    void notify() override { ++count; }
    int count = 0;
};

// Points into the string's own buffer. With a temporary argument the pointer lasts until the end
// of the full expression, so pass it straight into a call and do not store it.
const WCHAR *wide(const QString &text)
{
    return reinterpret_cast<const WCHAR *>(text.utf16());
}

QString userSettingsFile()
{
    return win::hostHomeDir() + QStringLiteral("/settings/user/Corvane/OrvixCloud.ini");
}

} // namespace

class TestHostMessages : public QObject
{
    Q_OBJECT

private slots:
    void onlyAddressedMessagesStartTheModule();
    void answers_data();
    void answers();
    void nullMessageIsRefused();
    void emptyMessageIsRefusedByTheHandler();
};

// Runs first: the module's start-up happens once per process.
void TestHostMessages::onlyAddressedMessagesStartTheModule()
{
    MarloModule *module = MarloModule::instance();
    CountingCallback callback;
    QCOMPARE(
        module->acceptHostMessage(wide(QStringLiteral("OtherHost:QueryUpgrade")), &callback), 99);
    QCOMPARE(
        module->acceptHostMessage(wide(QStringLiteral("/OrvixHost:QueryUpgrade")), &callback), 99);
    // Neither message has the marker as its program token: the first names another program and the
    // second starts with an option. Both must be turned away before start-up has touched the
    // settings.
    QVERIFY(!module->isInitialized());
    QVERIFY(!QFile::exists(userSettingsFile()));

    // An addressed message starts the module even when its name is unknown and the answer is 100.
    QCOMPARE(module->acceptHostMessage(wide(QStringLiteral("OrvixHost:Unknown")), &callback), 100);
    QVERIFY(module->isInitialized());
    QSettings settings(userSettingsFile(), QSettings::IniFormat);
    QCOMPARE(
        settings.value(QStringLiteral("usercenter/overFileSizeUpload_newshare")).toBool(), true);
    QCOMPARE(callback.count, 0);
}

void TestHostMessages::answers_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("withCallback");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("callbacks");

    for (const char *name : { "DoStateTransfer", "DoUpgrade", "QueryStateTransfer", "QueryUpgrade",
             "QueryProcessExit" }) {
        const QString message = QStringLiteral("OrvixHost:") + QLatin1String(name);
        QTest::newRow(name) << message << true << 99 << 1;
    }
    // Addressing follows the program token, but extra characters around a known message still
    // matter: a trailing blank, quotes or an argument turn the answer into 100 with no callback.
    QTest::newRow("trailing blank") << "OrvixHost:QueryUpgrade " << true << 100 << 0;
    QTest::newRow("leading blank: empty program") << " OrvixHost:QueryUpgrade" << true << 99 << 0;
    QTest::newRow("lower-case marker") << "orvixhost:QueryUpgrade" << true << 99 << 0;
    QTest::newRow("lower-case message") << "OrvixHost:queryupgrade" << true << 100 << 0;
    QTest::newRow("leading option") << "/OrvixHost:QueryUpgrade" << true << 99 << 0;
    QTest::newRow("marker in a later token")
        << "other.exe OrvixHost:QueryUpgrade" << true << 99 << 0;
    QTest::newRow("addressed, with arguments") << "OrvixHost:QueryUpgrade /now" << true << 100 << 0;
    QTest::newRow("quoted marker") << "\"OrvixHost:QueryUpgrade\"" << true << 100 << 0;
    QTest::newRow("empty") << "" << true << 100 << 0;
    QTest::newRow("other text") << "hello world" << true << 99 << 0;
    QTest::newRow("addressed, other text") << "OrvixHost:Restart" << true << 100 << 0;
    QTest::newRow("null callback") << "OrvixHost:QueryProcessExit" << false << 99 << 0;
}

void TestHostMessages::answers()
{
    QFETCH(QString, message);
    QFETCH(bool, withCallback);

    CountingCallback callback;
    const int answer = MarloModule::instance()->acceptHostMessage(
        wide(message), withCallback ? &callback : nullptr);
    QTEST(answer, "answer");
    // The count is read right after the call, so notify() has to run before acceptHostMessage()
    // returns. In the null callback row it stays 0.
    QTEST(callback.count, "callbacks");
}

void TestHostMessages::nullMessageIsRefused()
{
    CountingCallback callback;
    QCOMPARE(MarloModule::instance()->acceptHostMessage(nullptr, &callback), 100);
    QCOMPARE(MarloModule::instance()->handleHostMessage(nullptr, &callback), 100);
    QCOMPARE(callback.count, 0);
}

void TestHostMessages::emptyMessageIsRefusedByTheHandler()
{
    CountingCallback callback;
    // A null QString still yields a pointer to a terminator here, so this covers empty text and
    // not the null pointer tested above.
    QCOMPARE(MarloModule::instance()->handleHostMessage(wide(QString()), &callback), 100);
    QCOMPARE(callback.count, 0);
}

QTEST_GUILESS_MAIN(TestHostMessages)
#include "tst_hostmessages.moc"
