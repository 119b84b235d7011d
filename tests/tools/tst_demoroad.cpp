#include "support/hostprocess.h"

#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>

// The demo's road with real processes and the real page: a logged-out user of the suite's PDF
// reader shares a new local document. The cloud process logs the user in and saves the
// document, the share dialog's page uploads it, and the page's own Close button ends the
// dialog, which updates the document's metadata once.
class TestDemoRoad : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void newDocumentIsUploadedAndShared();
};

void TestDemoRoad::cleanupTestCase()
{
    QFile pid(win::hostHomeFile(QStringLiteral("nubo-sim.pid")));
    if (pid.open(QIODevice::ReadOnly))
        ::kill(pid.readAll().trimmed().toInt(), SIGTERM);
}

void TestDemoRoad::newDocumentIsUploadedAndShared()
{
    QDir().mkpath(win::hostHomeFile(QStringLiteral("Documents")));
    const QString path = win::hostHomeFile(QStringLiteral("Documents/Quarterly report.pdf"));
    QFile document(path);
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write("Quarterly report\n");
    document.close();
    QFile script(QStringLiteral(DEMO_PAGE_SCRIPT));
    QVERIFY(script.open(QIODevice::ReadOnly));

    const HostProcess::Result host = HostProcess::run(
        { QStringLiteral("--export"), QStringLiteral("showFileSharingDlgCommon"),
            QStringLiteral("--file"), path, QStringLiteral("--app"), QStringLiteral("pdf"),
            QStringLiteral("--page-script"), QString::fromUtf8(script.readAll()),
            QStringLiteral("--quit-after"), QStringLiteral("45000") },
        90000);
    QVERIFY2(host.finished, qPrintable(host.error));
    const QString &output = host.output;
    QCOMPARE(host.exitCode, 0);
    QVERIFY2(output.contains(QStringLiteral("shown KNewFileShareDlg")), qPrintable(output));
    // Ended by the page's Close button, not by the host's time limit.
    QVERIFY2(output.contains(QStringLiteral("finished KNewFileShareDlg -> 1")), qPrintable(output));

    QFile logFile(win::hostHomeFile(QStringLiteral("logs/nubo-sim.log")));
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    const int saved = log.indexOf(QStringLiteral("saved %1 to the cloud as ").arg(path));
    const QRegularExpression upload(QStringLiteral("(uploadRoamingFile|wakupUpload) .*-> ok"));
    const int uploaded = log.indexOf(upload);
    const int updated = log.indexOf(QStringLiteral("updataFileMetadata -> ok"));
    QVERIFY2(saved >= 0 && uploaded > saved && updated > uploaded, qPrintable(log));
    QCOMPARE(log.count(QStringLiteral("updataFileMetadata -> ok")), 1);
}

QTEST_GUILESS_MAIN(TestDemoRoad)
#include "tst_demoroad.moc"
