#include "support/hostprocess.h"
#include "support/nubosimprocess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A document of an app that is no office editor reaches the cloud only from its local file:
// the stand-in cloud process refuses to save one that is not there, and no share dialog opens
// for a document that is not in the cloud.
class TestSaveMissingDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onlyAnExistingFileIsSaved_data();
    void onlyAnExistingFileIsSaved();

private:
    NuboSimProcess sim;
    QTemporaryDir dir;
};

void TestSaveMissingDocument::initTestCase()
{
    QVERIFY(dir.isValid());
    const QString error
        = sim.start({ QStringLiteral("--command"), QStringLiteral("logintype:select") },
            NuboSimProcess::Log::Kept);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSaveMissingDocument::onlyAnExistingFileIsSaved_data()
{
    QTest::addColumn<bool>("onDisk");
    QTest::newRow("file on disk") << true;
    QTest::newRow("no such file") << false;
}

void TestSaveMissingDocument::onlyAnExistingFileIsSaved()
{
    QFETCH(bool, onDisk);
    const QString path
        = dir.filePath(onDisk ? QStringLiteral("report.pdf") : QStringLiteral("gone.pdf"));
    if (onDisk) {
        QFile document(path);
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("%PDF-1.4\n");
    }

    const HostProcess::Result host = HostProcess::run(
        { QStringLiteral("--export"), QStringLiteral("showFileSharingDlgCommon"),
            QStringLiteral("--file"), path, QStringLiteral("--app"), QStringLiteral("pdf"),
            QStringLiteral("--quit-after"), QStringLiteral("6000") },
        60000);
    QVERIFY2(host.finished, qPrintable(host.error));
    QCOMPARE(host.output.contains(QStringLiteral("shown KNewFileShareDlg")), onDisk);

    // The last request may reach the cloud process's log after the host has gone.
    QString log;
    QTRY_VERIFY2((log += sim.takeLog()).contains(QStringLiteral("save dialog closed its pair")),
        qPrintable(log));
    QCOMPARE(log.contains(QStringLiteral("saved %1 to the cloud as ").arg(path)), onDisk);
    QCOMPARE(log.contains(QStringLiteral("refused to save %1").arg(path)), !onDisk);
}

QTEST_GUILESS_MAIN(TestSaveMissingDocument)
#include "tst_savemissingdocument.moc"
