/*
 * Checks that suffix lists stored in the settings replace the built-in ones and that
 * appTypeFromSuffix() follows the result. initTestCase() writes the settings, the list tests read
 * them through the helpers, and the last test looks up types against those lists. The slots share
 * the process-wide lists, so a later write cannot change what they see.
 */
#include "core/hostapphelpers.h"

#include "hoststorewriter.h"

#include <QtTest>

// The openable lists are read once per process, so the settings are written before first use.
class TestOpenSuffixSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void settingsOverrideLists();
    void emptySettingKeepsBuiltInList();
    void listsAreReadOnce();
    void typeBySuffixFollowsSettings_data();
    void typeBySuffixFollowsSettings();
};

void TestOpenSuffixSettings::initTestCase()
{
    // Clears leftovers from earlier runs, so that the four entries below decide the lists.
    hoststorewriter::clearHostHome();
    QVERIFY(hoststorewriter::writeAll({
        QStringLiteral("cloud:usercenter/allsupporttype/orvixopen=abc;;TXT"),
        QStringLiteral("cloud:usercenter/allsupporttype/taboopen=txt;sheet"),
        QStringLiteral("cloud:usercenter/allsupporttype/dekkopen="),
        QStringLiteral("cloud:usercenter/allsupporttype/pdfopen=pdf;djvu"),
    }));
}

void TestOpenSuffixSettings::settingsOverrideLists()
{
    // Splitting keeps the empty entry and the original case: "abc;;TXT" gives three items.
    QCOMPARE(writerOpenSuffixes(), QStringList({ "abc", "", "TXT" }));
    QCOMPARE(spreadsheetOpenSuffixes(), QStringList({ "txt", "sheet" }));
    QCOMPARE(pdfOpenSuffixes(), QStringList({ "pdf", "djvu" }));
}

void TestOpenSuffixSettings::emptySettingKeepsBuiltInList()
{
    const QStringList presentation = presentationOpenSuffixes();
    // The setting exists but is empty, which leaves the built-in list of 20 suffixes in force
    // instead of emptying it.
    QCOMPARE(presentation.size(), 20);
    QVERIFY(presentation.contains(QStringLiteral("pptx")));
    QCOMPARE(presentation.last(), QStringLiteral("xml"));
}

void TestOpenSuffixSettings::listsAreReadOnce()
{
    // The write itself succeeds, yet the old list comes back. This relies on
    // settingsOverrideLists() having read the pdf list earlier.
    QVERIFY(hoststorewriter::write(QStringLiteral("cloud:usercenter/allsupporttype/pdfopen=ofd")));
    QCOMPARE(pdfOpenSuffixes(), QStringList({ "pdf", "djvu" }));
}

void TestOpenSuffixSettings::typeBySuffixFollowsSettings_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("type");
    // txt is in both the writer and the spreadsheet setting, and the writer wins. The match
    // ignores case, as the SHEET row shows.
    QTest::newRow("writer keeps txt before the spreadsheet") << "txt"
                                                             << "orvix";
    QTest::newRow("empty entry of the writer setting") << ""
                                                       << "orvix";
    QTest::newRow("spreadsheet setting") << "SHEET"
                                         << "tabo";
    // A setting replaces the built-in list and does not extend it, so docx no longer has a type.
    QTest::newRow("dropped from the writer list") << "docx"
                                                  << "";
    QTest::newRow("built-in presentation list") << "ppt"
                                                << "dekk";
    QTest::newRow("pdf setting") << "djvu"
                                 << "pdf";
    QTest::newRow("dropped from the pdf list") << "epub"
                                               << "";
}

void TestOpenSuffixSettings::typeBySuffixFollowsSettings()
{
    QFETCH(QString, suffix);
    QFETCH(QString, type);
    QCOMPARE(appTypeFromSuffix(suffix), type);
}

QTEST_GUILESS_MAIN(TestOpenSuffixSettings)
#include "tst_opensuffixsettings.moc"
