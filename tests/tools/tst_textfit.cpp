#include "support/hostprocess.h"
#include "win/hosthome.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <unistd.h>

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
// How long a dialog stays open for the check; a picker opens on a click and loads its page.
const int dialogQuitAfterMs = 6000;
const int pickerQuitAfterMs = 10000;
const int simStartMs = 10000;

enum class Generation { Classic, Native };

// The host's environment for one run, put back as it was afterwards.
class RunEnvironment
{
public:
    void set(const char *name, const QByteArray &value)
    {
        if (!saved.contains(name))
            saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value);
    }
    ~RunEnvironment()
    {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }

private:
    QMap<QByteArray, QByteArray> saved;
};

// The real engine, as the engine tests run it: the fake one runs no page script.
void useRealEngine(RunEnvironment &environment)
{
    environment.set("MARLO_WEB_BACKEND", "webengine");
    environment.set("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Without a session bus a window's first show would wait for the accessibility bridge's.
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/marlo-test-bus");
    // Chromium's sandbox cannot run as root.
    if (geteuid() == 0)
        environment.set("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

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
    QTest::addColumn<QString>("walked");
    QTest::addColumn<int>("quitAfterMs");

    const QStringList file { "--export", "showFileSharingDlg", "--app", "notepad" };
    const QStringList linked
        = file + QStringList { "--file-id", "200003", "--name", "minutes.docx" };
    const QStringList unlinked
        = file + QStringList { "--file-id", "200002", "--name", "figures.xlsx" };
    // An office host keeps the dialog behind its pickers; another app hides it.
    const QStringList officeLinked { "--export", "showFileSharingDlg", "--app", "orvix",
        "--file-id", "200003", "--name", "minutes.docx", "--click", "addFriendButton@2500" };
    // "Add contacts" on the friend page, as a person clicks it once the page is ready.
    const QString addContacts
        = QStringLiteral("(function go() {"
                         "  var state = window.contactPageState;"
                         "  if (location.hash.indexOf('#/add') === 0) return;"
                         "  if (!state || state.sent.indexOf('getCurrentFriendInfo') < 0) {"
                         "    setTimeout(go, 100); return; }"
                         "  document.getElementById('addContacts').click();"
                         "})();");
    const QStringList folder { "--export", "showFolderSharingDlg", "--app", "notepad", "--group-id",
        "g201", "--name", "Plans" };
    struct Row
    {
        const char *name;
        Generation generation;
        QStringList arguments;
        // A window the row opens that the check must have walked, beside the dialog.
        const char *walked = "";
        int quitAfterMs = dialogQuitAfterMs;
    };
    const QList<Row> rows = {
        { "native, link and QR code", Generation::Native, linked },
        { "native, no link yet", Generation::Native, unlinked },
        { "native, link just made", Generation::Native,
            unlinked + QStringList { "--click", "createShareButton@2500" } },
        { "native, range menu", Generation::Native,
            linked + QStringList { "--click", "rangeButton@2500" } },
        { "native, friend picker over the dialog", Generation::Native, officeLinked,
            "KShare19FriendDlg", pickerQuitAfterMs },
        { "native, add-contacts picker", Generation::Native,
            officeLinked + QStringList { "--page-script", addContacts }, "KAddContactsDlg",
            pickerQuitAfterMs },
        { "native, friend page before the link", Generation::Native,
            unlinked
                + QStringList { "--choose", "permissionList=2@2500", "--click",
                    "createShareButton@500" },
            "KShare19FriendDlg", pickerQuitAfterMs },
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
    // The test command runs each scale as an entry of its own; alone the test runs both.
    const QStringList scales = qEnvironmentVariable("MARLO_TEXT_SCALES", QStringLiteral("1,2"))
                                   .split(',', Qt::SkipEmptyParts);
    QVERIFY(!scales.isEmpty());
    for (const QString &scale : scales) {
        for (const Row &row : rows)
            QTest::addRow("%s, scale %s", row.name, qPrintable(scale))
                << row.generation << row.arguments << scale << QString::fromLatin1(row.walked)
                << row.quitAfterMs;
    }
}

void TestTextFit::noTextClipped()
{
    QFETCH(Generation, generation);
    QFETCH(QStringList, arguments);
    QFETCH(QString, scale);
    QFETCH(QString, walked);
    QFETCH(int, quitAfterMs);

    {
        // The classic dialog is the intranet build's; the native one comes without the new share.
        QSettings switches(win::hostHomeFile("cloudswitches.ini"), QSettings::IniFormat);
        switches.setValue("IntranetVersion/support", generation == Generation::Classic);
        QSettings plugins(win::hostHomeFile("settings/plugins.ini"), QSettings::IniFormat);
        plugins.setValue("marlo/isNewShare", false);
    }
    HostProcess::Result host;
    {
        // On an X screen of its own, large enough for every dialog at either scale.
        RunEnvironment environment;
        environment.set("QT_QPA_PLATFORM", "xcb");
        environment.set("QT_SCALE_FACTOR", scale.toLatin1());
        if (arguments.contains(QStringLiteral("--page-script")))
            useRealEngine(environment);
        host = HostProcess::runOnOwnScreen(arguments
                + QStringList { "--check-text", "--quit-after", QString::number(quitAfterMs) },
            hostRunLimitMs, QSize(1600, 1200));
    }
    QVERIFY2(host.finished, qPrintable(host.error));
    QVERIFY2(host.output.contains(QStringLiteral("shown ")), qPrintable(host.output));
    const QRegularExpressionMatch closing
        = QRegularExpression(QStringLiteral("check-text: 0 clipped; walked (.*)\n"))
              .match(host.output);
    QVERIFY2(closing.hasMatch(), qPrintable(host.output));
    if (!walked.isEmpty())
        QVERIFY2(closing.captured(1).split(' ').contains(walked), qPrintable(host.output));
    QCOMPARE(host.exitCode, 0);
}

QTEST_GUILESS_MAIN(TestTextFit)
#include "tst_textfit.moc"
