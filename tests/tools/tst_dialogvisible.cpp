#include "support/boundedwait.h"
#include "support/hostprocess.h"
#include "support/nubosimprocess.h"

#include "zeqlite/knuboipclogincache.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// The web dialogs as a user sees them on the X display, opened by the stand-in host for an
// office application (the dialog runs modally) and for another one: the page is on screen, not
// hidden behind the dialog's shadow window.
class TestDialogVisible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageIsOnScreen_data();
    void pageIsOnScreen();

private:
    NuboSimProcess sim;
    QTemporaryDir pictures;
};

namespace {

// The page script paints the page in this colour; the page's own text stays dark on it.
const QRgb marker = qRgb(18, 171, 52);
// A dialog's page covers far more than this; a shadow's host fill over it leaves none.
const int minimumMarkerPixels = 40000;
const int minimumTextPixels = 100;
const int hostRunLimitMs = 60000;

} // namespace

void TestDialogVisible::initTestCase()
{
    QVERIFY(pictures.isValid());
    const QString error
        = sim.start({ QStringLiteral("--command"), QStringLiteral("logintype:select") });
    QVERIFY2(error.isEmpty(), qPrintable(error));
    KNuboIpcLoginCache login;
    MARLO_TRY_VERIFY(loadLoginCache(login) && login.isLogined, BoundedWait::defaultTimeoutMs);
}

void TestDialogVisible::pageIsOnScreen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("app");

    const QStringList document { "--export", "showFileSharingDlg", "--file",
        "/home/user/Documents/report.docx" };
    const QStringList folder { "--export", "showFolderSharingDlg20", "--file-id", "d300",
        "--group-id", "g201" };
    QTest::newRow("share document, office app") << document << "orvix";
    QTest::newRow("share document, other app") << document << "notepad";
    QTest::newRow("folder 2020, office app") << folder << "orvix";
    QTest::newRow("folder 2020, other app") << folder << "notepad";
}

void TestDialogVisible::pageIsOnScreen()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, app);
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb"))
        QSKIP("needs the X display");

    const QString picture
        = pictures.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
    const QString script
        = QStringLiteral("document.body.style.background = '%1';").arg(QColor(marker).name());
    const HostProcess::Result host = HostProcess::runOnOwnScreen(arguments
            + QStringList { "--app", app, "--page-script", script, "--screenshot", picture,
                "--quit-after", "10000" },
        hostRunLimitMs, QSize(1600, 1200));
    QVERIFY(host.finished);
    const QString &output = host.output;
    QVERIFY2(output.contains(QStringLiteral("screenshot ") + picture), qPrintable(output));

    // The host's screen as its X display holds it: marker pixels where the page is, dark text on
    // them.
    const QImage screen = QImage(picture).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!screen.isNull());
    QRect page;
    int markerPixels = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            if (line[x] == marker) {
                ++markerPixels;
                page |= QRect(x, y, 1, 1);
            }
        }
    }
    QVERIFY2(markerPixels >= minimumMarkerPixels, qPrintable(QString::number(markerPixels)));
    int textPixels = 0;
    for (int y = page.top(); y <= page.bottom(); ++y) {
        for (int x = page.left(); x <= page.right(); ++x)
            textPixels += qGray(screen.pixel(x, y)) < 80 ? 1 : 0;
    }
    QVERIFY2(textPixels >= minimumTextPixels, qPrintable(QString::number(textPixels)));
}

QTEST_GUILESS_MAIN(TestDialogVisible)
#include "tst_dialogvisible.moc"
