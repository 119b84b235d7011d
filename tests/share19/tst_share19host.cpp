#include "hux/kpluginssettings.h"
#include "win/hosthome.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The stand-in host opens the native share dialog, as a user would see it: the QR code on the
// screen reads back as a shared document's link, and a link made with Create share is the one
// the cloud process made and is shown as a QR code. The cloud process lives through all runs.
class TestShare19Host : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void screenShowsTheLinksQrCode();
    void createShareShowsTheNewLinksQrCode();

private:
    // Runs the host on the share export on a display of its own, so that windows of tests
    // running beside it cannot cover what it shows; returns what it printed, its log in *log.
    QString runHost(const QStringList &options, QString *log = nullptr);
    // What the cloud process logged since the last call.
    QString simLog();
    static QString decodeQr(const QString &file);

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
    sim.setProcessChannelMode(QProcess::SeparateChannels);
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

QString TestShare19Host::runHost(const QStringList &options, QString *log)
{
    QProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral("xvfb-run"),
        QStringList { "-a", "-s", "-screen 0 1280x1024x24",
            QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host")),
            "--export", "showFileSharingDlg" }
            + options);
    if (!host.waitForFinished(30000))
        return host.errorString();
    if (log)
        *log = QString::fromUtf8(host.readAllStandardError());
    return QString::fromUtf8(host.readAllStandardOutput());
}

QString TestShare19Host::simLog()
{
    QTest::qWait(200); // Lets the cloud process's last lines reach the pipe.
    return QString::fromUtf8(sim.readAllStandardError());
}

QString TestShare19Host::decodeQr(const QString &file)
{
    QProcess reader;
    reader.start(
        QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), file });
    reader.waitForFinished(10000);
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

void TestShare19Host::screenShowsTheLinksQrCode()
{
    const QString picture = dir.filePath(QStringLiteral("native.png"));
    // After the tip that the link was copied has slid away again; the quit counts from the
    // host's start, so it leaves room for a slow first show on a busy machine.
    QString log;
    const QString output
        = runHost({ "--file", "/home/user/Documents/minutes.docx", "--file-id", "200003", "--name",
                      "minutes.docx", "--app", "notepad", "--screenshot", picture,
                      "--screenshot-delay", "4500", "--quit-after", "10000" },
            &log);
    QVERIFY2(output.contains(QStringLiteral("shown KShare19Dlg")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("screenshot ") + picture), qPrintable(output));
    QVERIFY2(log.contains(QStringLiteral("orvixshare_normal_show")), qPrintable(log));
    QCOMPARE(decodeQr(picture), QStringLiteral("https://pan.orvix.example/l/s710"));
}

void TestShare19Host::createShareShowsTheNewLinksQrCode()
{
    const QString qr = dir.filePath(QStringLiteral("created.png"));
    const QStringList options { "--file-id", "200002", "--name", "figures.xlsx", "--app", "notepad",
        "--click", "createShareButton@2500", "--grab", "qrCodeLabel=" + qr, "--quit-after",
        "6000" };
    const QString output = runHost(options);
    QVERIFY2(output.contains(QStringLiteral("shown KShare19Dlg")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("click createShareButton")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("grab qrCodeLabel ") + qr), qPrintable(output));
    const QString log = simLog();
    const QRegularExpressionMatch made = QRegularExpression(
        QStringLiteral("makeLinkV3 MakeLinkV3Arg -> ok \\(fileId=200002 .* -> sid (\\w+)\\)"))
                                             .match(log);
    QVERIFY2(made.hasMatch(), qPrintable(log));
    QCOMPARE(decodeQr(qr), QStringLiteral("https://pan.orvix.example/l/") + made.captured(1));

    // A second run finds that link and shows it again, without making another.
    const QString again = dir.filePath(QStringLiteral("again.png"));
    runHost({ "--file-id", "200002", "--name", "figures.xlsx", "--app", "notepad", "--grab",
        "qrCodeLabel=" + again, "--quit-after", "4000" });
    QVERIFY(!simLog().contains(QStringLiteral("makeLinkV3")));
    QCOMPARE(decodeQr(again), decodeQr(qr));
}

QTEST_GUILESS_MAIN(TestShare19Host)
#include "tst_share19host.moc"
