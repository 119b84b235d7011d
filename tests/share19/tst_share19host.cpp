#include "hux/kpluginssettings.h"
#include "win/hosthome.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The stand-in host opens the native share dialog for a shared document, as a user would see
// it, and the QR code on the screen reads back as the document's link.
class TestShare19Host : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void screenShowsTheLinksQrCode();

private:
    QProcess sim;
    QTemporaryDir dir;
};

void TestShare19Host::initTestCase()
{
    QVERIFY(dir.isValid());
    {
        hux::KPluginsSettings settings;
        settings.setValue(QStringLiteral("marlo/isNewShare"), false);
    }
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("nubo-sim")),
        { QStringLiteral("--command"), QStringLiteral("logintype:select") });
    QVERIFY(sim.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(win::hostHomeFile(QStringLiteral("nubo-sim.pid"))), 10000);
}

void TestShare19Host::cleanupTestCase()
{
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(5000);
    }
}

void TestShare19Host::screenShowsTheLinksQrCode()
{
    const QString picture = dir.filePath(QStringLiteral("native.png"));
    QProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    // After the tip that the link was copied has slid away again.
    // A display of its own: windows of tests running beside it cannot cover the picture.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral("xvfb-run"),
        { "-a", "-s", "-screen 0 1280x1024x24",
            QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host")),
            "--export", "showFileSharingDlg", "--file", "/home/user/Documents/minutes.docx",
            "--file-id", "200003", "--name", "minutes.docx", "--app", "notepad", "--screenshot",
            picture, "--screenshot-delay", "4500", "--quit-after", "6000" });
    QVERIFY2(host.waitForFinished(30000), qPrintable(host.errorString()));
    const QString output = QString::fromUtf8(host.readAllStandardOutput());
    const QString log = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(output.contains(QStringLiteral("shown KShare19Dlg")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("screenshot ") + picture), qPrintable(output));
    QVERIFY2(log.contains(QStringLiteral("orvixshare_normal_show")), qPrintable(log));

    QProcess reader;
    reader.start(
        QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), picture });
    QVERIFY(reader.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
        QStringLiteral("https://pan.orvix.example/l/s710"));
}

QTEST_GUILESS_MAIN(TestShare19Host)
#include "tst_share19host.moc"
