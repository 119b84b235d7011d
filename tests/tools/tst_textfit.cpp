#include "support/hostprocess.h"
#include "win/hosthome.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QtTest>

// Every widget dialog the stand-in host opens, in its main states and at scale 1 and 2, shows
// each label and button text whole: the host's text check finds none cut.
class TestTextFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void noTextClipped_data();
    void noTextClipped();

private:
    QProcess sim;
};

namespace {

const int hostRunLimitMs = 60000;
const int simStartMs = 10000;

enum class Generation { Classic, Native };

} // namespace

Q_DECLARE_METATYPE(Generation)

void TestTextFit::initTestCase()
{
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("nubo-sim")),
        { QStringLiteral("--command"), QStringLiteral("logintype:select") });
    QVERIFY(sim.waitForStarted(simStartMs));
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(win::hostHomeFile(QStringLiteral("nubo-sim.pid"))), simStartMs);
}

void TestTextFit::cleanupTestCase()
{
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(5000);
    }
}

void TestTextFit::noTextClipped_data()
{
    QTest::addColumn<Generation>("generation");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("scale");

    const QStringList file { "--export", "showFileSharingDlg", "--app", "notepad" };
    const QStringList linked
        = file + QStringList { "--file-id", "200003", "--name", "minutes.docx" };
    const QStringList unlinked
        = file + QStringList { "--file-id", "200002", "--name", "figures.xlsx" };
    const QStringList folder { "--export", "showFolderSharingDlg", "--app", "notepad", "--group-id",
        "g201", "--name", "Plans" };
    struct Row
    {
        const char *name;
        Generation generation;
        QStringList arguments;
    };
    const QList<Row> rows = {
        { "native, link and QR code", Generation::Native, linked },
        { "native, no link yet", Generation::Native, unlinked },
        { "native, link just made", Generation::Native,
            unlinked + QStringList { "--click", "createShareButton@2500" } },
        { "native, range menu", Generation::Native,
            linked + QStringList { "--click", "rangeButton@2500" } },
        { "native, folder confirm", Generation::Native,
            folder + QStringList { "--file-id", "d300" } },
        { "classic, link and tip", Generation::Classic, linked },
        { "classic, password bubble", Generation::Classic,
            unlinked + QStringList { "--click", "passwordLink@2500" } },
        { "classic, settings page and message box", Generation::Classic,
            file
                + QStringList { "--file-id", "200001", "--name", "plan.docx", "--click",
                    "moreLink@2500", "--click", "closeLinkBtn@700" } },
        { "classic folder", Generation::Native, folder + QStringList { "--file-id", "0" } },
    };
    for (const QString &scale : { QStringLiteral("1"), QStringLiteral("2") }) {
        for (const Row &row : rows)
            QTest::addRow("%s, scale %s", row.name, qPrintable(scale))
                << row.generation << row.arguments << scale;
    }
}

void TestTextFit::noTextClipped()
{
    QFETCH(Generation, generation);
    QFETCH(QStringList, arguments);
    QFETCH(QString, scale);

    {
        // The classic dialog is the intranet build's; the native one comes without the new share.
        QSettings switches(win::hostHomeFile("cloudswitches.ini"), QSettings::IniFormat);
        switches.setValue("IntranetVersion/support", generation == Generation::Classic);
        QSettings plugins(win::hostHomeFile("settings/plugins.ini"), QSettings::IniFormat);
        plugins.setValue("marlo/isNewShare", false);
    }
    // On an X screen of its own, large enough for every dialog at either scale.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_SCALE_FACTOR", scale.toLatin1());
    const HostProcess::Result host = HostProcess::runOnOwnScreen(
        arguments + QStringList { "--check-text", "--quit-after", "6000" }, hostRunLimitMs,
        QSize(1600, 1200));
    qunsetenv("QT_SCALE_FACTOR");
    qputenv("QT_QPA_PLATFORM", platform);
    QVERIFY2(host.finished, qPrintable(host.error));
    QVERIFY2(host.output.contains(QStringLiteral("shown ")), qPrintable(host.output));
    QVERIFY2(
        host.output.contains(QStringLiteral("check-text: 0 clipped")), qPrintable(host.output));
    QCOMPARE(host.exitCode, 0);
}

QTEST_GUILESS_MAIN(TestTextFit)
#include "tst_textfit.moc"
