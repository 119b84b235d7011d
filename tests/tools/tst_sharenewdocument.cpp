#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A document that is not in the cloud yet is shared from the stand-in host: the add-on has the
// stand-in cloud process show its save-to-cloud dialog paired with the host's window, the cloud
// process saves the document and closes the pair with its new cloud id, and the share dialog
// opens for the saved document.
class TestShareNewDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void localDocumentIsSavedThenShared();

private:
    QProcess sim;
    QTemporaryDir dir;
};

void TestShareNewDocument::initTestCase()
{
    QVERIFY(dir.isValid());
    sim.setProcessChannelMode(QProcess::SeparateChannels);
    sim.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("nubo-sim")),
        { QStringLiteral("--command"), QStringLiteral("logintype:select") });
    QVERIFY(sim.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(win::hostHomeFile(QStringLiteral("nubo-sim.pid"))), 10000);
}

void TestShareNewDocument::cleanupTestCase()
{
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(5000);
    }
}

void TestShareNewDocument::localDocumentIsSavedThenShared()
{
    const QString path = dir.filePath(QStringLiteral("minutes.txt"));
    QFile document(path);
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write("minutes of the meeting\n");
    document.close();

    QProcess host;
    host.start(QDir(qEnvironmentVariable("MARLO_BIN_DIR")).filePath(QStringLiteral("marlo-host")),
        { QStringLiteral("--export"), QStringLiteral("showFileSharingDlgCommon"),
            QStringLiteral("--file"), path, QStringLiteral("--app"), QStringLiteral("notepad"),
            QStringLiteral("--quit-after"), QStringLiteral("6000") });
    QVERIFY2(host.waitForFinished(60000), qPrintable(host.errorString()));
    const QString output = QString::fromUtf8(host.readAllStandardOutput());
    QCOMPARE(host.exitCode(), 0);
    QVERIFY2(output.contains(QStringLiteral("showFileSharingDlgCommon -> 0")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("shown KNewFileShareDlg")), qPrintable(output));

    QTest::qWait(200);
    const QString log = QString::fromUtf8(sim.readAllStandardError());
    const int asked = log.indexOf(QStringLiteral("nuboIpcCall showSaveToCloudDlg -> ok"));
    const int saved = log.indexOf(QStringLiteral("saved %1 to the cloud as ").arg(path));
    const int paired = log.indexOf(QStringLiteral("save dialog closed its pair"));
    QVERIFY2(asked >= 0 && saved >= 0 && paired > saved, qPrintable(log));
    // Exactly one save dialog for the one share.
    QCOMPARE(log.count(QStringLiteral("showSaveToCloudDlg -> ok")), 1);
    QVERIFY2(!log.contains(QStringLiteral("cannot reach")), qPrintable(log));
}

QTEST_GUILESS_MAIN(TestShareNewDocument)
#include "tst_sharenewdocument.moc"
