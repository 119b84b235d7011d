/*
 * Checks how stored settings are read back: cloud switches, host configuration keys and function
 * switches, and where the host's libraries and program are found. A settings test first stores a
 * value through one of the setForTest helpers, or stores nothing, and then compares what the
 * reading functions return, defaults included. The stores lie on disk in the host home, which the
 * tests share, so init empties that folder before a test runs.
 */
#include "hux/huxdirs.h"
#include "hux/huxproduct.h"
#include "hux/kcc.h"
#include "hux/kcmc.h"
#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

namespace {

// One row of the cloud switch table: a single stored field and what the four ways of reading the
// switch must then give.
struct SwitchFieldRow
{
    // The field of the switch that is stored, and its stored value; empty: nothing stored.
    QString field;
    QVariant stored;
    // What the switch reads back.
    bool support;
    bool enable;
    QString value;
    int intValue;
};

} // namespace

// Lets QVariant hold the struct, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(SwitchFieldRow)

class TestHostSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void cloudSwitchFields_data();
    void cloudSwitchFields();
    void cloudSwitchNamesStayOneLevel();
    void hostConfigurationSeesLaterWrites();
    void functionSwitchDefault_data();
    void functionSwitchDefault();
    void frameworksHoldTheHostLibraries();
};

// Qt Test runs this before every test function and every data row, so a value stored by one row
// can't decide the next.
void TestHostSettings::init()
{
    QDir(win::hostHomeDir()).removeRecursively();
    QDir().mkpath(win::hostHomeDir());
}

void TestHostSettings::cloudSwitchFields_data()
{
    QTest::addColumn<SwitchFieldRow>("row");

    // The last number is the default handed to intValue, so -1 means that no usable number was
    // found.
    QTest::newRow("nothing stored")
        << SwitchFieldRow { QString(), QVariant(), false, false, QString(), -1 };
    QTest::newRow("supported") << SwitchFieldRow { "support", QVariant(true), true, false,
        QString(), -1 };
    QTest::newRow("supported as text")
        << SwitchFieldRow { "support", QVariant("true"), true, false, QString(), -1 };
    // The fields are independent: a switch that is enabled but has no support field still reads as
    // unsupported.
    QTest::newRow("enabled") << SwitchFieldRow { "enable", QVariant("true"), false, true, QString(),
        -1 };
    QTest::newRow("number") << SwitchFieldRow { "value", QVariant("42"), false, false, "42", 42 };
    // The text comes back unchanged from value, while intValue refuses it as a whole instead of
    // taking the leading 4.
    QTest::newRow("not a number") << SwitchFieldRow { "value", QVariant("4x"), false, false, "4x",
        -1 };
}

void TestHostSettings::cloudSwitchFields()
{
    QFETCH(SwitchFieldRow, row);

    const QString name = QStringLiteral("IntranetVersion");
    if (!row.field.isEmpty())
        hux::kcmc::setForTest(name, row.field, row.stored);
    QCOMPARE(hux::kcmc::support(name), row.support);
    QCOMPARE(hux::kcmc::enable(name), row.enable);
    QCOMPARE(hux::kcmc::value(name), row.value);
    QCOMPARE(hux::kcmc::intValue(name, QStringLiteral("value"), -1), row.intValue);
    // A second switch that is never stored must stay off, whatever the row stored for the first
    // one.
    QCOMPARE(hux::kcmc::support(QStringLiteral("NewShare")), false);
}

void TestHostSettings::cloudSwitchNamesStayOneLevel()
{
    hux::kcmc::setForTest(QStringLiteral("NewShareJsApiClientVer"), QStringLiteral("enterprise"),
        QStringLiteral("3"));
    QCOMPARE(
        hux::kcmc::value(QStringLiteral("NewShareJsApiClientVer"), QStringLiteral("enterprise")),
        QStringLiteral("3"));
    // Writing the field into the name must not reach the value just stored: a slash in a name does
    // not open a further level.
    QCOMPARE(hux::kcmc::value(
                 QStringLiteral("NewShareJsApiClientVer/enterprise"), QStringLiteral("value")),
        QString());
    QCOMPARE(hux::kcmc::support(QString()), false);
}

void TestHostSettings::hostConfigurationSeesLaterWrites()
{
    const QString key
        = QStringLiteral("orvixoffice/plugins/cloudModule/check_zeqnubo_certtoken_enable");
    // Nothing is stored yet, so this is the default; after the write below, the stored false wins
    // over the same default.
    QCOMPARE(hux::kcc::flushRead(key, true).toBool(), true);
    hux::kcc::setForTest(key, false);
    QCOMPARE(hux::kcc::flushRead(key, true).toBool(), false);

    // Another process changing the file is seen by the next read.
    QSettings other(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    other.setValue(key, true);
    // Writes the file now; without it QSettings would hold the change back and the next read could
    // miss it.
    other.sync();
    // The default is false here, so true can only have come from the file.
    QCOMPARE(hux::kcc::flushRead(key, false).toBool(), true);
}

void TestHostSettings::functionSwitchDefault_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    QTest::newRow("missing, default on") << QVariant() << true << true;
    QTest::newRow("missing, default off") << QVariant() << false << false;
    // Both stored rows pass the opposite default, so the expected result can't come from the
    // default by accident.
    QTest::newRow("off") << QVariant(false) << true << false;
    QTest::newRow("on") << QVariant(true) << false << true;
}

void TestHostSettings::functionSwitchDefault()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);

    const QString name = QStringLiteral("SharePagePreLoadOpen3");
    // An invalid QVariant stands for a switch that was never stored.
    if (stored.isValid())
        hux::product::setFuncSwitchForTest(name, stored.toBool());
    HUXRegInfo regInfo;
    regInfo.company = QStringLiteral("corvane");
    QCOMPARE(hux::product::getFuncSwitchState(name, regInfo, defaultValue), expected);
}

void TestHostSettings::frameworksHoldTheHostLibraries()
{
    const QString folder = hux::dirs::frameworks();
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY2(QFile::exists(QDir(folder).filePath(QStringLiteral("libhux.so"))), qPrintable(folder));
    QCOMPARE(hux::dirs::frameworks(QStringLiteral("quibra")), QDir(folder).filePath("quibra"));
    // The name is not appended here, unlike in the frameworks call above: the resources of marlo
    // lie in the folder itself.
    QCOMPARE(hux::dirs::resources(QStringLiteral("marlo")), folder);
    QCOMPARE(QFileInfo(hux::dirs::launchExePath()).fileName(), QStringLiteral("marlo-host"));
}

QTEST_GUILESS_MAIN(TestHostSettings)
#include "tst_hostsettings.moc"
