#include "webshare/knewfilesharedlg.h"

#include "core/ksharefileinfo.h"
#include "nuboipc/nuboipc.h"
#include "win/hosthome.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kxfakewebpage.h"

#include "support/dialogfixtures.h"
#include "support/nubosimprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <memory>

namespace {

const QString bridgeName = QStringLiteral("clientAPI");
const QString uploadEvent = QStringLiteral("uploadRoamingFileEvent");
// The cloud's answers may take this long; the freeze is several times longer, so that the
// poll's queries time out one after the other while the cloud process cannot answer.
const int callTimeoutMs = 1500;
const int freezeMs = 6000;
// The upload at half its pace: it is still running when the freeze begins.
const QString uploadPacePercent = QStringLiteral("50");
// Longer than the rest of the upload after the thaw takes.
const int afterThawLimitMs = 20000;

} // namespace

// The web share dialog uploads a document through the stand-in cloud process, which is frozen
// mid-upload and thawed again: the page is told the upload's end, and nothing is left waiting.
class TestUploadFreeze : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void uploadEndsAfterTheCloudThaws();

private:
    QList<int> states(KxFakeWebPage *page) const;

    QTemporaryDir dir;
    NuboSimProcess sim;
};

void TestUploadFreeze::initTestCase()
{
    QVERIFY(dir.isValid());
    QSettings config(win::hostHomeFile(QStringLiteral("hostconfig.ini")), QSettings::IniFormat);
    config.setValue(QStringLiteral("nuboipc/callTimeoutMs"), callTimeoutMs);
    config.sync();
    QVERIFY(NuboIpcInit(false));
    const QString error = sim.start({ QStringLiteral("--upload-pace"), uploadPacePercent });
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestUploadFreeze::cleanupTestCase()
{
    ::kill(pid_t(sim.processId()), SIGCONT);
    sim.stop();
}

QList<int> TestUploadFreeze::states(KxFakeWebPage *page) const
{
    QList<int> seen;
    for (const QJsonValue &event : page->events(uploadEvent))
        seen << event.toObject().value(QStringLiteral("uploadState")).toInt();
    return seen;
}

void TestUploadFreeze::uploadEndsAfterTheCloudThaws()
{
    const QString path = dir.filePath(QStringLiteral("plan.docx"));
    QFile document(path);
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write("the plan\n");
    document.close();
    KShareFileInfo record;
    record.fileName = QStringLiteral("plan.docx");
    record.filePath = path;
    record.isLocalFile = true;
    record.appName = QStringLiteral("marlo-host");
    record.sharePageType = QStringLiteral("share");

    auto dialog = std::make_unique<KNewFileShareDlg>(nullptr, record);
    dialog->showDlg();
    KxFakeWebPage *page = DialogFixtures::pageOf(dialog.get());
    QVERIFY(page);
    page->finishLoad(true);
    page->call(bridgeName, QStringLiteral("uploadRoamingFile"));
    QTRY_VERIFY_WITH_TIMEOUT(states(page).contains(2), 10000);

    QCOMPARE(::kill(pid_t(sim.processId()), SIGSTOP), 0);
    QTest::qWait(freezeMs);
    // Frozen, the cloud told nothing: the upload is neither ended nor given up yet.
    const QList<int> frozen = states(page);
    QVERIFY2(!frozen.contains(4) && !frozen.contains(5), qPrintable(QTest::toString(frozen)));
    QCOMPARE(::kill(pid_t(sim.processId()), SIGCONT), 0);

    QTRY_VERIFY_WITH_TIMEOUT(states(page).contains(4), afterThawLimitMs);
    const QJsonObject last = page->events(uploadEvent).last().toObject();
    QCOMPARE(last.value(QStringLiteral("uploadState")).toInt(), 4);
    QVERIFY(!last.value(QStringLiteral("fileId")).toString().isEmpty());
    // The end was told once, and no failure before it.
    QCOMPARE(states(page).count(4), 1);
    QVERIFY(!states(page).contains(5));
    QVERIFY(dialog->isVisible());
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestUploadFreeze test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uploadfreeze.moc"
