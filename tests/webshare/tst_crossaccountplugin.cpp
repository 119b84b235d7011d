/*
 * Builds a plugin folder in the host's home directory for each table row, then checks both the
 * answer of KCrossAccountPluginProbe::probe() and the line it logs. One layout passes: the right
 * host's folder, the capability in attributes.json and the library beside it. The other rows each
 * spoil a part of it.
 */
#include "webshare/kcrossaccountpluginprobe.h"

#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The cross-account transfer plugin is looked for in the host's plugin folders.
class TestCrossAccountPlugin : public QObject
{
    Q_OBJECT

private slots:
    void probe_data();
    void probe();
};

void TestCrossAccountPlugin::probe_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("library");
    QTest::addColumn<bool>("present");
    const QString capable = QStringLiteral(R"({"capabilities":["crossAccountTransfer"]})");
    QTest::newRow("not installed") << QString() << QString() << false << false;
    // Record and library are complete here, so the host's folder name alone makes the answer
    // false.
    QTest::newRow("installed for another host") << "folia" << capable << true << false;
    QTest::newRow("capability missing") << "nubo"
                                        << R"({"capabilities":["share"]})" << true << false;
    QTest::newRow("capability in other letters")
        << "nubo"
        << R"({"capabilities":["crossaccounttransfer"]})" << true << false;
    QTest::newRow("library missing") << "nubo" << capable << false << false;
    QTest::newRow("present") << "nubo" << capable << true << true;
}

void TestCrossAccountPlugin::probe()
{
    QFETCH(QString, host);
    QFETCH(QString, attributes);
    QFETCH(bool, library);
    QFETCH(bool, present);
    // Clears what the previous row left, so that its plugin folder cannot decide this row.
    QDir(win::hostHomeDir()).removeRecursively();
    if (!host.isEmpty()) {
        const QString folder = win::hostHomeDir()
            + QStringLiteral("/plugins/%1/meshbuscrossaccounttransfer").arg(host);
        QVERIFY(QDir().mkpath(folder));
        // Closed at the end of this block, which puts the text on disk before the probe reads it.
        QFile record(folder + QStringLiteral("/attributes.json"));
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write(attributes.toUtf8());
        if (library) {
            // Opening for writing creates an empty file. The "present" row passes with it, so the
            // probe asks for the library's presence and not for its content.
            QFile dll(folder + QStringLiteral("/meshbuscrossaccounttransfer.dll"));
            QVERIFY(dll.open(QIODevice::WriteOnly));
        }
    }
    QCOMPARE(KCrossAccountPluginProbe::probe(), present);
    QFile log(win::hostHomeFile(QStringLiteral("logs/marlo-host.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains(present ? "isCrossAccountTransferFeatureSupport, bSupport = true"
                                           : "isCrossAccountTransferFeatureSupport, "
                                             "meshbuscrossaccounttransfer feature not support"));
}

QTEST_GUILESS_MAIN(TestCrossAccountPlugin)
#include "tst_crossaccountplugin.moc"
