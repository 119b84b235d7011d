/*
 * Checks the share records and two helpers that work on share files. The records must start empty
 * and keep their values through copying, assignment and a QVariant, which is tested by sending
 * filledRecord through each route and comparing with sameRecord. Name repair is driven by rows of
 * name, path and expected result. The local-file test writes a login record naming the cloud
 * folders and then asks about files inside and outside them, so init clears the stored host data
 * before each run.
 */
#include "core/ksendfileitem.h"
#include "core/ksharefileinfo.h"
#include "core/sharerecords.h"

#include "hoststorewriter.h"
#include "zeqlite/knuboipclogincache.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

class TestShareRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void defaultRecords();
    void copiesCarryEveryField();
    void recordTravelsAsMetaType();
    void nameRepair_data();
    void nameRepair();
    void localFileTest();
};

namespace {

// Gives each field that sameRecord compares a value unlike an empty or false default, so that a
// field lost in a copy shows up as a difference.
KShareFileInfo filledRecord()
{
    KShareFileInfo info;
    info.fileName = QStringLiteral("a.docx");
    // Too large for 32 bits, so a copy through a narrower integer would change it; the negative
    // time below does the same for an unsigned type.
    info.fileSize = 1234567890123;
    info.lastModifyTime = -5;
    info.fileId = QStringLiteral("f1");
    info.groupId = QStringLiteral("g1");
    info.linkGroupId = QStringLiteral("lg1");
    info.appName = QStringLiteral("orvix");
    info.filePath = QStringLiteral("/tmp/a.docx");
    info.source = QStringLiteral("menu");
    info.isLocalFile = true;
    info.tabId = QStringLiteral("0");
    info.manualUpload = true;
    info.extData = QStringLiteral("{\"k\":1}");
    info.sharePageType = QStringLiteral("page");
    info.extraFlag = true;
    return info;
}

// Compares field by field. A field added to the record has to be added here and in filledRecord
// too, otherwise a copy that drops it would still pass.
bool sameRecord(const KShareFileInfo &a, const KShareFileInfo &b)
{
    return a.fileName == b.fileName && a.fileSize == b.fileSize
        && a.lastModifyTime == b.lastModifyTime && a.fileId == b.fileId && a.groupId == b.groupId
        && a.linkGroupId == b.linkGroupId && a.appName == b.appName && a.filePath == b.filePath
        && a.source == b.source && a.isLocalFile == b.isLocalFile && a.tabId == b.tabId
        && a.manualUpload == b.manualUpload && a.extData == b.extData
        && a.sharePageType == b.sharePageType && a.extraFlag == b.extraFlag;
}

} // namespace

void TestShareRecords::init()
{
    // QtTest calls init before each test method and each data row, so the login record saved by
    // localFileTest cannot reach another case.
    hoststorewriter::clearHostHome();
}

void TestShareRecords::defaultRecords()
{
    const KShareFileInfo info;
    QVERIFY(info.fileName.isEmpty() && info.tabId.isEmpty() && info.extData.isEmpty());
    QCOMPARE(info.fileSize, 0);
    QCOMPARE(info.lastModifyTime, 0);
    QVERIFY(!info.isLocalFile && !info.manualUpload && !info.extraFlag);

    const KSendFileItem item;
    QCOMPARE(item.fileSize, quint64(0));
    QVERIFY(item.filePath.isEmpty() && item.fileName.isEmpty());
}

void TestShareRecords::copiesCarryEveryField()
{
    const KShareFileInfo original = filledRecord();
    const KShareFileInfo constructed(original);
    QVERIFY(sameRecord(constructed, original));
    KShareFileInfo assigned;
    assigned = original;
    QVERIFY(sameRecord(assigned, original));
    // Self-assignment must leave the values alone; an operator that cleared its target before
    // copying would lose them here.
    assigned = assigned;
    QVERIFY(sameRecord(assigned, original));

    KSendFileItem item;
    item.filePath = QStringLiteral("/tmp/b.xlsx");
    // The highest 64-bit unsigned value, which no narrower integer could carry.
    item.fileSize = 18446744073709551615ull;
    KSendFileItem copy;
    copy = item;
    QCOMPARE(copy.filePath, item.filePath);
    QCOMPARE(copy.fileSize, item.fileSize);
}

void TestShareRecords::recordTravelsAsMetaType()
{
    const int type = qRegisterMetaType<KShareFileInfo>("KShareFileInfo");
    // Looking the type up by its name must give the id that registration returned, as queued
    // signal arguments are found by name.
    QCOMPARE(QMetaType::type("KShareFileInfo"), type);
    const QVariant value = QVariant::fromValue(filledRecord());
    QVERIFY(sameRecord(value.value<KShareFileInfo>(), filledRecord()));
}

void TestShareRecords::nameRepair_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("repaired");
    QTest::newRow("empty name takes the path's") << ""
                                                 << "/docs/plan.docx"
                                                 << "plan.docx";
    QTest::newRow("name without suffix") << "plan"
                                         << "/docs/plan.docx"
                                         << "plan.docx";
    // Suffixes are compared with case: "txt" and "TXT" count as different, so the name is taken
    // from the path.
    QTest::newRow("suffixes differ in case") << "notes.txt"
                                             << "/docs/notes.TXT"
                                             << "notes.TXT";
    QTest::newRow("other suffix") << "x.xlsx"
                                  << "/docs/y.docx"
                                  << "y.docx";
    // Equal suffixes mean the given name is kept, even though the base names "Quarter" and "q"
    // differ.
    QTest::newRow("same suffix keeps the name") << "Quarter.docx"
                                                << "/docs/q.docx"
                                                << "Quarter.docx";
    // The folder part is dropped from the name first; the remaining "Quarter.docx" has the path's
    // suffix and therefore stays.
    QTest::newRow("full path as name") << "/old/place/Quarter.docx"
                                       << "/docs/q.docx"
                                       << "Quarter.docx";
    QTest::newRow("empty path") << "/a/b/keep.pdf"
                                << ""
                                << "keep.pdf";
    // A path without a suffix gives no reason to replace the name, so "name.pdf" does not become
    // "folder".
    QTest::newRow("path without suffix") << "name.pdf"
                                         << "/docs/folder"
                                         << "name.pdf";
    QTest::newRow("both empty") << ""
                                << ""
                                << "";
}

void TestShareRecords::nameRepair()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, repaired);
    QCOMPARE(repairShareFileName(name, path), repaired);
}

void TestShareRecords::localFileTest()
{
    // Two separate folders, one declared as the cloud root below and one outside it; both are
    // deleted when the method ends.
    QTemporaryDir cloud;
    QTemporaryDir local;
    QVERIFY(cloud.isValid() && local.isValid());
    const QString inCloud = QDir(cloud.path()).filePath(QStringLiteral("c.docx"));
    const QString outside = QDir(local.path()).filePath(QStringLiteral("l.docx"));
    for (const QString &path : { inCloud, outside }) {
        QFile file(path);
        // Opening for writing creates the empty file, and the QFile closes it at the end of each
        // pass. The files must exist, as a missing one is not counted as local.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    KNuboIpcLoginCache record;
    record.isLogined = true;
    // isLocalShareFile receives only a path, so the cloud root has to be saved in the login record
    // before the checks.
    record.cloudRootFolder = cloud.path();
    record.secondCloudRootFolder = QStringLiteral("/nowhere/second");
    QVERIFY(saveLoginCache(record));

    QVERIFY(isLocalShareFile(outside));
    QVERIFY(!isLocalShareFile(inCloud));
    // This path lies outside both cloud roots, so its absence from the disk is what makes the
    // answer false.
    QVERIFY(!isLocalShareFile(QDir(local.path()).filePath(QStringLiteral("missing.docx"))));
    QVERIFY(!isLocalShareFile(QString()));
}

QTEST_GUILESS_MAIN(TestShareRecords)
#include "tst_sharerecords.moc"
