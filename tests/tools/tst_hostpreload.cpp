#include "support/hostprocess.h"
#include "support/nubosimprocess.h"

#include "win/hosthome.h"

#include <QImage>
#include <QtTest>

// The stand-in host on the real engine with a signed-in user: the share dialog taken from the
// pool that --preload fills, the pool's container handed to the host, and the one picture a
// --screenshot asks for.
class TestHostPreload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void preloadedDialogIsShownAndPictured();
    void reloadedPageIsPicturedOnce();
    void preparedContainerIsHandedOver();

private:
    NuboSimProcess sim;
};

namespace {

const int hostQuitAfterMs = 15000;
const int hostRunLimitMs = 45000;

int screenshotLines(const QString &output)
{
    return output.count(
        QRegularExpression(QStringLiteral("^screenshot "), QRegularExpression::MultilineOption));
}

} // namespace

void TestHostPreload::initTestCase()
{
    // Signed in, as the cloud process leaves the login record: the pool keeps its history
    // under the user's cloud folder.
    const QString error
        = sim.start({ QStringLiteral("--command"), QStringLiteral("/logintype:select") });
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestHostPreload::preloadedDialogIsShownAndPictured()
{
    const QString picture = win::hostHomeFile(QStringLiteral("preloaded.png"));
    const HostProcess::Result host = HostProcess::run(
        { "--export", "showFileSharingDlg", "--file", "/home/user/Documents/report.docx", "--app",
            "notepad", "--preload", "--screenshot", picture, "--screenshot-delay", "500",
            "--quit-after", QString::number(hostQuitAfterMs) },
        hostRunLimitMs);
    QVERIFY2(host.finished, qPrintable(host.error));
    QCOMPARE(host.exitCode, 0);
    QVERIFY2(host.output.contains(QStringLiteral("preload: the pool's share dialog has loaded")),
        qPrintable(host.output));
    QVERIFY2(host.output.contains(QStringLiteral("shown KPreloadFileShareDlg")),
        qPrintable(host.output));
    QVERIFY2(
        !host.output.contains(QStringLiteral("shown KNewFileShareDlg")), qPrintable(host.output));
    QCOMPARE(screenshotLines(host.output), 1);
    QVERIFY(!QImage(picture).isNull());
}

void TestHostPreload::reloadedPageIsPicturedOnce()
{
    const QString picture = win::hostHomeFile(QStringLiteral("reloaded.png"));
    // The picture is due a while after the first load; the page reloads before that.
    const HostProcess::Result host = HostProcess::run(
        { "--export", "showFileSharingDlg", "--file", "/home/user/Documents/report.docx", "--app",
            "notepad", "--page-script", "location.reload();", "--screenshot", picture,
            "--screenshot-delay", "1500", "--quit-after", QString::number(hostQuitAfterMs) },
        hostRunLimitMs);
    QVERIFY2(host.finished, qPrintable(host.error));
    QCOMPARE(host.exitCode, 0);
    // Both loads of the page, and still one picture.
    QCOMPARE(host.output.count(QStringLiteral("page KNewFileShareDlg")), 2);
    QCOMPARE(screenshotLines(host.output), 1);
}

void TestHostPreload::preparedContainerIsHandedOver()
{
    // The share page's container of the pool, taken by its key and shown by the host.
    const HostProcess::Result host
        = HostProcess::run({ "--export", "GetBrowserContainer", "--page-key", "SharePage",
                               "--preload", "--quit-after", "6000" },
            hostRunLimitMs);
    QVERIFY2(host.finished, qPrintable(host.error));
    QCOMPARE(host.exitCode, 0);
    QVERIFY2(
        host.output.contains(QStringLiteral("GetBrowserContainer SharePage: a prepared container")),
        qPrintable(host.output));
    QVERIFY2(host.output.contains(QStringLiteral("shown QDialog")), qPrintable(host.output));
}

QTEST_GUILESS_MAIN(TestHostPreload)
#include "tst_hostpreload.moc"
