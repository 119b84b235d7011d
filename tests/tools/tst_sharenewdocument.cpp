#include "support/hostprocess.h"
#include "support/nubosimprocess.h"

#include "win/hosthome.h"

#include <QDir>
#include <QFile>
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
    void localDocumentIsSavedThenShared();

private:
    NuboSimProcess sim;
    QTemporaryDir dir;
};

void TestShareNewDocument::initTestCase()
{
    QVERIFY(dir.isValid());
    const QString error
        = sim.start({ QStringLiteral("--command"), QStringLiteral("logintype:select") },
            NuboSimProcess::Log::Kept);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestShareNewDocument::localDocumentIsSavedThenShared()
{
    const QString path = dir.filePath(QStringLiteral("minutes.txt"));
    QFile document(path);
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write("minutes of the meeting\n");
    document.close();

    const HostProcess::Result host = HostProcess::run(
        { QStringLiteral("--export"), QStringLiteral("showFileSharingDlgCommon"),
            QStringLiteral("--file"), path, QStringLiteral("--app"), QStringLiteral("notepad"),
            QStringLiteral("--quit-after"), QStringLiteral("6000") },
        60000);
    QVERIFY2(host.finished, qPrintable(host.error));
    const QString &output = host.output;
    QCOMPARE(host.exitCode, 0);
    QVERIFY2(output.contains(QStringLiteral("showFileSharingDlgCommon -> 0")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("shown KNewFileShareDlg")), qPrintable(output));

    // The last request may reach the cloud process's log after the host has gone.
    QString log;
    QTRY_VERIFY2((log += sim.takeLog()).contains(QStringLiteral("save dialog closed its pair")),
        qPrintable(log));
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
