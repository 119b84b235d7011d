/*
 * Checks the settings readers against stores that are filled anew for each row. An entry is
 * written as one text, a store name followed by a path and a value, and hoststorewriter puts it
 * into the host home, which init has emptied beforehand. The tables settle which store answers
 * first, when an empty value gives way to the next store, and how the PDF switch exchanges the
 * suite stores for the PDF ones. Further tests cover path splitting, writing a plugin setting,
 * stores full of garbage, and the device ids.
 */
#include "core/settingsreaders.h"
#include "hoststorewriter.h"

#include "hux/kpdfpluginssettings.h"
#include "hux/kpluginssettings.h"
#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>

namespace {

// Turns a flag into text so that the boolean readers can share one expected column with the text
// readers.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The readers under test by name, each answering a text.
std::function<QString()> reader(const QString &name)
{
    // Built on the first call and then kept. The entries are functions and not values, so a
    // setting is read when the test calls one and not when the table is built.
    static const QHash<QString, std::function<QString()>> readers = {
        { QStringLiteral("preloadDlgMaxNum"), [] { return QString::number(preloadDlgMaxNum()); } },
        { QStringLiteral("cloudUserType"), [] { return cloudUserType(); } },
        { QStringLiteral("isDefaultShareEditable"),
            [] { return boolText(isDefaultShareEditable()); } },
        { QStringLiteral("isShareCreateMsgSupported"),
            [] { return boolText(isShareCreateMsgSupported()); } },
        { QStringLiteral("isServerShareLinkUrlSupported"),
            [] { return boolText(isServerShareLinkUrlSupported()); } },
        { QStringLiteral("isSentToShareFolderShowEnabled"),
            [] { return boolText(isSentToShareFolderShowEnabled()); } },
        { QStringLiteral("distSource"), [] { return distSource(); } },
        { QStringLiteral("deviceGuid"), [] { return deviceGuid(); } },
        { QStringLiteral("productVersion"), [] { return productVersion(); } },
        { QStringLiteral("productVersionText"), [] { return productVersionText(); } },
    };
    // A name that is not in the table gives an empty function.
    return readers.value(name);
}

// These prefixes address machine-wide entries. The part up to "|" is the registry key, and a row
// appends the rest, as in machineCommon + "DistSrc=machine".
const QString machineCommon
    = QStringLiteral("reg:HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Vuviro\\6.0\\Common|");
const QString machinePdfCommon
    = QStringLiteral("reg:HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\PDF\\Common|");
const QString machinePlugins = QStringLiteral(
    "reg:HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Vuviro\\6.0\\plugins\\officespace|");
const QString machinePdfPlugins
    = QStringLiteral("reg:HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\PDF\\plugins\\officespace|");

} // namespace

class TestSettingsReaders : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void namedReaders_data();
    void namedReaders();
    void cloudSettingPath_data();
    void cloudSettingPath();
    void cloudSettingValueGroups_data();
    void cloudSettingValueGroups();
    void pluginSetting_data();
    void pluginSetting();
    void writePluginSettingStoresBelowOfficespace_data();
    void writePluginSettingStoresBelowOfficespace();
    void malformedStoresGiveDefaults();
    void deviceIdsAreStable();
};

// Without this, an entry such as the PDF switch would carry over and change which stores the next
// row reads.
void TestSettingsReaders::init()
{
    hoststorewriter::clearHostHome();
}

// The rows of one reader stand together: first the answer from empty stores, then stored values,
// then near misses such as a wrong group or different letter case.
void TestSettingsReaders::namedReaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("pool size default") << "preloadDlgMaxNum" << QStringList() << "5";
    QTest::newRow("pool size stored")
        << "preloadDlgMaxNum" << QStringList { "cloud:marlo/preloadDlgMaxNum=3" } << "3";
    // A failed number conversion in Qt gives 0, so this row makes sure that unreadable text leads
    // to the default of 5 instead.
    QTest::newRow("pool size not a number")
        << "preloadDlgMaxNum" << QStringList { "cloud:marlo/preloadDlgMaxNum=many" } << "5";
    // The entry lies at the top level and not in the marlo group, so the stored 2 is not found.
    QTest::newRow("pool size in the wrong group")
        << "preloadDlgMaxNum" << QStringList { "cloud:preloadDlgMaxNum=2" } << "5";

    QTest::newRow("user type none") << "cloudUserType" << QStringList() << "";
    QTest::newRow("user type single")
        << "cloudUserType" << QStringList { "cloud:usertype=vip" } << "vip";
    // The multi value is preferred to the single one and returned whole, comma included.
    QTest::newRow("user type multi first")
        << "cloudUserType" << QStringList { "cloud:usertype=vip", "cloud:multi_usertype=svip,team" }
        << "svip,team";
    // An empty multi value counts as absent, so the single type answers.
    QTest::newRow("user type empty multi")
        << "cloudUserType" << QStringList { "cloud:usertype=vip", "cloud:multi_usertype=" }
        << "vip";

    QTest::newRow("editable default") << "isDefaultShareEditable" << QStringList() << "false";
    QTest::newRow("editable exact")
        << "isDefaultShareEditable"
        << QStringList { "cloud:usercenter/defaultSharePermissionSwitch=editable" } << "true";
    // Letter case matters: "Editable" is not taken for "editable", and the answer stays false.
    QTest::newRow("editable capital")
        << "isDefaultShareEditable"
        << QStringList { "cloud:usercenter/defaultSharePermissionSwitch=Editable" } << "false";
    QTest::newRow("editable readonly")
        << "isDefaultShareEditable"
        << QStringList { "cloud:usercenter/defaultSharePermissionSwitch=readonly" } << "false";

    QTest::newRow("create msg default") << "isShareCreateMsgSupported" << QStringList() << "true";
    QTest::newRow("create msg false")
        << "isShareCreateMsgSupported"
        << QStringList { "cloud:usercenter/NormalShareAddOrvixboxCreateMsgSupport=false" }
        << "false";
    // Case matters here too, with the opposite outcome: "FALSE" does not switch the flag off, so
    // it keeps its default of true.
    QTest::newRow("create msg FALSE")
        << "isShareCreateMsgSupported"
        << QStringList { "cloud:usercenter/NormalShareAddOrvixboxCreateMsgSupport=FALSE" }
        << "true";

    QTest::newRow("link url default") << "isServerShareLinkUrlSupported" << QStringList() << "true";
    QTest::newRow("link url false")
        << "isServerShareLinkUrlSupported"
        << QStringList { "cloud:usercenter/share/isSupportServerShareLinkUrl=false" } << "false";
    // Unlike the flag above, this one is compared without regard to case, so "FALSE" and "fAlSe"
    // both switch it off. The two comparisons cannot be merged into one helper without changing a
    // result.
    QTest::newRow("link url FALSE")
        << "isServerShareLinkUrlSupported"
        << QStringList { "cloud:usercenter/share/isSupportServerShareLinkUrl=FALSE" } << "false";
    QTest::newRow("link url fAlSe")
        << "isServerShareLinkUrlSupported"
        << QStringList { "cloud:usercenter/share/isSupportServerShareLinkUrl=fAlSe" } << "false";
    // The entry sits in usercenter instead of usercenter/share, one group too high, so the default
    // holds.
    QTest::newRow("link url outside share")
        << "isServerShareLinkUrlSupported"
        << QStringList { "cloud:usercenter/isSupportServerShareLinkUrl=false" } << "true";

    QTest::newRow("sent flag default")
        << "isSentToShareFolderShowEnabled" << QStringList() << "true";
    QTest::newRow("sent flag false")
        << "isSentToShareFolderShowEnabled"
        << QStringList { "cloud:usercenter/sentToShareFolderShowFlag=false" } << "false";
    // Back to an exact comparison: "False" leaves this flag on.
    QTest::newRow("sent flag False")
        << "isSentToShareFolderShowEnabled"
        << QStringList { "cloud:usercenter/sentToShareFolderShowFlag=False" } << "true";

    QTest::newRow("dist none") << "distSource" << QStringList() << "";
    QTest::newRow("dist user") << "distSource" << QStringList { "common:DistSrc=user" } << "user";
    QTest::newRow("dist machine only")
        << "distSource" << QStringList { machineCommon + "DistSrc=machine" } << "machine";
    // The user store is asked before the machine store, so "user" wins.
    QTest::newRow("dist both") << "distSource"
                               << QStringList { "common:DistSrc=user",
                                      machineCommon + "DistSrc=machine" }
                               << "user";
    // An empty user value does not hide the machine value; it is treated like a missing one.
    QTest::newRow("dist user empty")
        << "distSource" << QStringList { "common:DistSrc=", machineCommon + "DistSrc=machine" }
        << "machine";
    // With the PDF switch stored, the value comes from pdfcommon although common has one too. The
    // next row shows the same exchange for the machine keys.
    QTest::newRow("dist pdf edition")
        << "distSource"
        << QStringList { "switch:PDFCommonSetting", "common:DistSrc=user", "pdfcommon:DistSrc=pdf" }
        << "pdf";
    QTest::newRow("dist pdf machine")
        << "distSource"
        << QStringList { "switch:PDFCommonSetting", machineCommon + "DistSrc=machine",
               machinePdfCommon + "DistSrc=pdfmachine" }
        << "pdfmachine";
    // Without the switch the PDF machine key is not consulted, so the answer is empty even though
    // a value lies there.
    QTest::newRow("dist other machine key")
        << "distSource" << QStringList { machinePdfCommon + "DistSrc=pdfmachine" } << "";

    // With no version in any store the reader falls back to a fixed text, whereas distSource and
    // deviceGuid fall back to an empty one.
    QTest::newRow("version default") << "productVersion" << QStringList() << "8.1.0.X";
    QTest::newRow("version user") << "productVersion"
                                  << QStringList { "common:Version=12.1.0.1",
                                         machineCommon + "Version=11.0" }
                                  << "12.1.0.1";
    QTest::newRow("version machine only")
        << "productVersion" << QStringList { machineCommon + "Version=11.0" } << "11.0";
    QTest::newRow("version text") << "productVersionText"
                                  << QStringList { "common:Version=12.1.0.1" } << "12.1.0.1";

    QTest::newRow("guid none") << "deviceGuid" << QStringList() << "";
    // The packaged store comes last: "u" and "m" each win over "p", which answers when it stands
    // alone.
    QTest::newRow("guid user") << "deviceGuid"
                               << QStringList { "common:infoGUID=u", "uwpcommon:infoGUID=p" }
                               << "u";
    QTest::newRow("guid machine") << "deviceGuid"
                                  << QStringList { machineCommon + "infoGUID=m",
                                         "uwpcommon:infoGUID=p" }
                                  << "m";
    QTest::newRow("guid packaged") << "deviceGuid" << QStringList { "uwpcommon:infoGUID=p" } << "p";
}

void TestSettingsReaders::namedReaders()
{
    QFETCH(QString, name);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);

    // A failed write has to stop the row, or the default read afterwards could pass for a correct
    // answer.
    QVERIFY(hoststorewriter::writeAll(stored));
    const auto read = reader(name);
    // A misspelled reader name in the table stops here, where the call below would throw
    // std::bad_function_call.
    QVERIFY(read);
    QCOMPARE(read(), expected);
}

// Slashes and backslashes both separate groups, and the part after the last separator is the key.
void TestSettingsReaders::cloudSettingPath_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QString>("expected");

    // The key pdfopen exists at two depths, so a reader that lost its way through the groups would
    // answer "top" instead of "pdf;epub".
    const QStringList nested { "cloud:usercenter/allsupporttype/pdfopen=pdf;epub",
        "cloud:pdfopen=top" };
    QTest::newRow("slashes") << nested << "usercenter/allsupporttype/pdfopen" << QVariant("d")
                             << "pdf;epub";
    QTest::newRow("backslashes") << nested << "usercenter\\allsupporttype\\pdfopen" << QVariant("d")
                                 << "pdf;epub";
    QTest::newRow("mixed") << nested << "usercenter\\allsupporttype/pdfopen" << QVariant("d")
                           << "pdf;epub";
    // The path begins with a slash and has doubled separators. Once empty parts are dropped, it
    // leads to usercenter, allsupporttype and pdfopen.
    QTest::newRow("empty parts skipped")
        << nested << "/usercenter//allsupporttype\\\\pdfopen" << QVariant("d") << "pdf;epub";
    QTest::newRow("top-level key") << nested << "pdfopen" << QVariant("d") << "top";
    // Nothing follows the last separator, so the key is empty and the default is returned. The
    // group name before it is not taken for a key.
    QTest::newRow("trailing slash")
        << nested << "usercenter/allsupporttype/" << QVariant("d") << "d";
    QTest::newRow("trailing backslash") << nested << "usercenter\\" << QVariant("d") << "d";
    QTest::newRow("empty path") << nested << "" << QVariant("d") << "d";
    QTest::newRow("missing") << nested << "usercenter/nothing" << QVariant("d") << "d";
    // The default passes through QVariant to text: 7 becomes "7", and an invalid variant in the
    // next row becomes empty text.
    QTest::newRow("default as text") << nested << "usercenter/nothing" << QVariant(7) << "7";
    QTest::newRow("no default") << nested << "usercenter/nothing" << QVariant() << "";
}

void TestSettingsReaders::cloudSettingPath()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, path);
    QFETCH(QVariant, defaultValue);
    QFETCH(QString, expected);

    QVERIFY(hoststorewriter::writeAll(stored));
    QCOMPARE(readCloudSetting(path, defaultValue), expected);
}

void TestSettingsReaders::cloudSettingValueGroups_data()
{
    QTest::addColumn<QString>("groupPath");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("one group") << "usercenter"
                               << "shareIdentity"
                               << "one";
    QTest::newRow("two groups") << "usercenter/share"
                                << "shareIdentity"
                                << "two";
    // Groups and key are separate arguments here, so a trailing slash is harmless, while in a
    // readCloudSetting path it would leave the key empty.
    QTest::newRow("trailing slash opens no empty group") << "usercenter/share/"
                                                         << "shareIdentity"
                                                         << "two";
    QTest::newRow("backslashes") << "usercenter\\share"
                                 << "shareIdentity"
                                 << "two";
    // An empty group path reads from the top level; it does not lead to the default.
    QTest::newRow("no groups") << ""
                               << "shareIdentity"
                               << "top";
    // The group exists, but an empty key has no value to find, so "d" comes back.
    QTest::newRow("empty key") << "usercenter"
                               << ""
                               << "d";
}

void TestSettingsReaders::cloudSettingValueGroups()
{
    QFETCH(QString, groupPath);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // One key is stored at three depths with three values, so the answer shows which group was
    // actually opened.
    QVERIFY(hoststorewriter::writeAll({ "cloud:shareIdentity=top",
        "cloud:usercenter/shareIdentity=one", "cloud:usercenter/share/shareIdentity=two" }));
    QCOMPARE(readCloudSettingValue(groupPath, key, QStringLiteral("d")), expected);
}

// The paths are relative to the officespace group: "web/url" is looked up as "officespace/web/url"
// in the user store and below the matching machine key.
void TestSettingsReaders::pluginSetting_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("user store") << QStringList { "plugins:officespace/web/url=user",
        machinePlugins + "web/url=machine" }
                                << "web/url"
                                << "user";
    QTest::newRow("backslash path")
        << QStringList { "plugins:officespace/web/url=user" } << "web\\url"
        << "user";
    // The entry lacks the officespace group, so it is not found and the default "d" is returned.
    QTest::newRow("outside officespace") << QStringList { "plugins:web/url=user" } << "web/url"
                                         << "d";
    QTest::newRow("machine only") << QStringList { machinePlugins + "web/url=machine" } << "web/url"
                                  << "machine";
    // As with distSource, an empty user value gives way to the machine value.
    QTest::newRow("user empty") << QStringList { "plugins:officespace/web/url=",
        machinePlugins + "web/url=machine" }
                                << "web/url"
                                << "machine";
    QTest::newRow("neither") << QStringList() << "web/url"
                             << "d";
    QTest::newRow("pdf edition") << QStringList { "switch:PDFCommonSetting",
        "plugins:officespace/web/url=user", "pdfplugins:officespace/web/url=pdf" }
                                 << "web/url"
                                 << "pdf";
    // No PDF user value exists here, so the lookup moves on to the machine, and there to the PDF
    // key and not to the suite's.
    QTest::newRow("pdf machine") << QStringList { "switch:PDFCommonSetting",
        machinePlugins + "web/url=machine", machinePdfPlugins + "web/url=pdfmachine" }
                                 << "web/url"
                                 << "pdfmachine";
}

void TestSettingsReaders::pluginSetting()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    QVERIFY(hoststorewriter::writeAll(stored));
    QCOMPARE(readPluginSetting(path, QStringLiteral("d")), expected);
}

void TestSettingsReaders::writePluginSettingStoresBelowOfficespace_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::newRow("suite") << false;
    QTest::newRow("pdf edition") << true;
}

// Writes through the function under test, reads the value back, and then opens both stores
// directly to see that it landed in exactly one. Reading back alone would not show an extra copy
// in the other store.
void TestSettingsReaders::writePluginSettingStoresBelowOfficespace()
{
    QFETCH(bool, pdf);
    // Has to happen before the first write, because the switch decides which store receives it.
    // The suite row needs no entry, since init left the stores empty.
    if (pdf)
        QVERIFY(hoststorewriter::write(QStringLiteral("switch:PDFCommonSetting")));

    writePluginSetting(QStringLiteral("web\\home"), QStringLiteral("https://example.invalid/a"));
    // The path ends in a separator, so its key is empty and nothing may be stored. The single
    // entry expected from allKeys below confirms that.
    writePluginSetting(QStringLiteral("web/"), QStringLiteral("ignored"));

    QCOMPARE(
        readPluginSetting(QStringLiteral("web/home")), QStringLiteral("https://example.invalid/a"));
    hux::KPluginsSettings suite;
    hux::KPDFPluginsSettings pdfStore;
    // The two stores are different classes, so one arm of each conditional is cast to their common
    // base QSettings; without the cast the arms have no common type. Both references bind to the
    // objects above and copy nothing.
    QSettings &written = pdf ? static_cast<QSettings &>(pdfStore) : suite;
    QSettings &untouched = pdf ? static_cast<QSettings &>(suite) : pdfStore;
    // The path was given with a backslash, but the stored key uses slashes and begins with the
    // officespace group.
    QCOMPARE(written.allKeys(), QStringList { "officespace/web/home" });
    QVERIFY(untouched.allKeys().isEmpty());
}

// Fills the files of all the stores with the same malformed bytes and expects each reader to
// answer as it does for empty stores, without failing.
void TestSettingsReaders::malformedStoresGiveDefaults()
{
    static const char garbageBytes[]
        = "\xff\xfe\x00[[=\x01\x02\n\x80\x81\xc3 ===\n]\n[\\\\\n=%ZZ%\n\x00\x00";
    // The bytes contain zeros, so the length has to come from sizeof; a constructor that looks for
    // a terminator would stop at the first one. The 1 taken off is the terminator the compiler
    // adds.
    const QByteArray garbage(garbageBytes, sizeof(garbageBytes) - 1);
    const QStringList files { "settings/common.ini", "settings/plugins.ini",
        "settings/pdfcommon.ini", "settings/pdfplugins.ini", "settings/uwpcommon.ini",
        "settings/orvixcloud.ini", "registry.ini", "cloudswitches.ini" };
    for (const QString &name : files) {
        QFile file(win::hostHomeFile(name));
        // Opening for writing creates the file but not its folder, so the settings folder must
        // exist by this point.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(garbage), qint64(garbage.size()));
    }

    // These are the answers of the rows with nothing stored: 5 for the pool size, false for the
    // editable flag, true for the other three flags, and empty text or the fixed version for the
    // rest.
    QCOMPARE(preloadDlgMaxNum(), 5);
    QCOMPARE(cloudUserType(), QString());
    QCOMPARE(isDefaultShareEditable(), false);
    QCOMPARE(isShareCreateMsgSupported(), true);
    QCOMPARE(isServerShareLinkUrlSupported(), true);
    QCOMPARE(isSentToShareFolderShowEnabled(), true);
    QCOMPARE(distSource(), QString());
    QCOMPARE(deviceGuid(), QString());
    QCOMPARE(productVersion(), QStringLiteral("8.1.0.X"));
    QCOMPARE(readCloudSetting(QStringLiteral("usercenter/allsupporttype/pdfopen"), "pdf;epub;mobi"),
        QStringLiteral("pdf;epub;mobi"));
    QCOMPARE(readPluginSetting(QStringLiteral("web/home"), "d"), QStringLiteral("d"));
}

// Leaves the actual ids open. It asks just that both are non-empty, that they differ from each
// other, and that a repeated call gives the same text.
void TestSettingsReaders::deviceIdsAreStable()
{
    const QString hdid = deviceHdid();
    const QString uuid = deviceUuid();
    QVERIFY(!hdid.isEmpty());
    QVERIFY(!uuid.isEmpty());
    QVERIFY(hdid != uuid);
    // The second calls run in the same process and on the same host home, so this shows stability
    // between calls and not across a restart.
    QCOMPARE(deviceHdid(), hdid);
    QCOMPARE(deviceUuid(), uuid);
}

QTEST_GUILESS_MAIN(TestSettingsReaders)
#include "tst_settingsreaders.moc"
