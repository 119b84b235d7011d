/*
 * Runs a host process against an already started cloud process and judges the outcome from two
 * texts: the host's own output and the cloud process's log. The cloud process is started once in
 * initTestCase, before the host runs, with its log kept for reading. The folder id found in the
 * log's creation line then ties the later lines to that same folder, and their positions in the
 * log prove the order of events.
 */
#include "support/boundedwait.h"
#include "support/hostprocess.h"
#include "support/nubosimprocess.h"

#include "win/hosthome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The stand-in host asks for two documents to be sent into a new share folder: the user names
// the folder on the creation page, the stand-in cloud process creates it, and both documents
// arrive in it one after the other before the has-been-sent notice is asked for.
class TestSendToShareFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twoDocumentsArriveInTheNewFolder();

private:
    // A member rather than a local, so that the process started in initTestCase is still there for
    // the test that follows.
    NuboSimProcess sim;
};

void TestSendToShareFolder::initTestCase()
{
    const QString error
        = sim.start({ QStringLiteral("--command"), QStringLiteral("/logintype:select") },
            NuboSimProcess::Log::Kept);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSendToShareFolder::twoDocumentsArriveInTheNewFolder()
{
    QTemporaryDir documents;
    const QString first = documents.filePath(QStringLiteral("minutes.docx"));
    const QString second = documents.filePath(QStringLiteral("budget.xlsx"));
    // Each QFile closes at the end of its pass, so both documents are fully written before the
    // host starts.
    for (const QString &path : { first, second }) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
    }

    // The script fills in the name before it clicks, as the click submits what the field holds.
    // The quit time of 40000 stays below the run's limit of 60000, leaving the host room to end by
    // itself.
    const HostProcess::Result host = HostProcess::run(
        { QStringLiteral("--export"), QStringLiteral("showCreateSharingFolderSendFileDlg"),
            QStringLiteral("--file"), first, QStringLiteral("--file"), second,
            QStringLiteral("--app"), QStringLiteral("notepad"), QStringLiteral("--source"),
            QStringLiteral("local"), QStringLiteral("--page-script"),
            QStringLiteral("document.getElementById('folderName').value = 'Field Team';"
                           "document.getElementById('create').click();"),
            QStringLiteral("--quit-after"), QStringLiteral("40000") },
        60000);
    QVERIFY2(host.finished, qPrintable(host.error));
    const QString &output = host.output;
    QCOMPARE(host.exitCode, 0);
    QVERIFY2(output.contains(QStringLiteral("showCreateSharingFolderSendFileDlg -> 0")),
        qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("shown KCreateShareFolderDlg")), qPrintable(output));

    // The cloud process writes down each request and what its model holds afterwards; the last
    // request may reach its log after the host has gone.
    QString log;
    // Each try appends what it takes, so lines from earlier tries remain for the checks below.
    MARLO_TRY_VERIFY2(
        (log += sim.takeLog()).contains(QStringLiteral("showHasBeenSentToShareFolderDlg -> ok")),
        qPrintable(log), BoundedWait::defaultTimeoutMs);
    // Captures the id in brackets: "Field Team (ab12):" would give ab12.
    const QRegularExpression created(
        QStringLiteral("createLinkFolder -> ok \\(share folder Field Team \\((\\w+)\\):\\s+in"));
    const QRegularExpressionMatch folder = created.match(log);
    QVERIFY2(folder.hasMatch(), qPrintable(log));
    const QString folderId = folder.captured(1);
    // Searched from the end of the creation match, so a query made before the folder existed does
    // not count.
    const int query = log.indexOf(
        QStringLiteral("getCloudFileInfo GetCloudFileInfoArg -> ok"), folder.capturedEnd());
    // Needs both names in one listing, minutes.docx first; a createFile line listing only one
    // document does not match.
    const int both = log.indexOf(
        QRegularExpression(QStringLiteral("createFile CreateFileArg -> ok \\(Field Team \\(%1\\): "
                                          "\\S*minutes.docx, \\S*budget.xlsx\\)")
                               .arg(folderId)));
    const int sent = log.indexOf(QStringLiteral("showHasBeenSentToShareFolderDlg -> ok"));
    // A missing line gives -1 and fails this chain too.
    QVERIFY2(query > 0 && both > query && sent > both, qPrintable(log));
    const QString notice = log.mid(sent, log.indexOf(QLatin1Char('\n'), sent) - sent);
    QVERIFY2(notice.contains(QStringLiteral("fileid=%1;").arg(folderId)), qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("name=Field Team;")), qPrintable(notice));
    QVERIFY2(
        notice.contains(QStringLiteral("sourceFileFilePath=%1;").arg(first)), qPrintable(notice));
    QVERIFY2(!log.contains(QStringLiteral("notifyShowLimitBubble")), qPrintable(log));
}

QTEST_GUILESS_MAIN(TestSendToShareFolder)
#include "tst_sendtosharefolder.moc"
