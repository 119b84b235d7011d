#include "webshare/marlojshandler.h"

#include "core/ksharefileinfo.h"
#include "hux/huxdirs.h"
#include "nuboipc/nuboipc.h"
#include "nuboipc/nuboipcendpoint.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/knuboipclogincache.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include "support/nubosimprocess.h"
#include "support/pagefixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString bridgeName = QStringLiteral("clientAPI");
const QString uploadEvent = QStringLiteral("uploadRoamingFileEvent");

// The cloud process's uploads at half their time and the bridge polling ten times as often:
// the same order of states, reached in a fraction of the time. The shortest state (waiting
// before the queue) still lasts six polls, so a busy machine does not skip it.
const QString uploadPacePercent = QStringLiteral("50");
const int pollIntervalMs = 50;
// Long enough for several polls: a state that should not come would have come.
const int quietMs = 6 * pollIntervalMs;

} // namespace

// The page's upload against the stand-in cloud process: the states the page is told, in order,
// as the upload goes through the process's queue to its end.
class TestUploadSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void uploadRuns_data();
    void uploadRuns();
    void uploadedDocumentHasItsData();

private:
    QString makeDocument(const QString &folder, const QString &name);
    QList<int> stateRuns() const;

    QTemporaryDir dir;
    NuboSimProcess sim;
    std::unique_ptr<KxWebViewContainer> container;
    MarloJsHandler *handler = nullptr;
};

void TestUploadSim::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(NuboIpcInit(false));
    const QString error = sim.start({ QStringLiteral("--upload-pace"), uploadPacePercent });
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestUploadSim::cleanupTestCase()
{
    sim.stop();
}

void TestUploadSim::init()
{
    container = std::make_unique<KxWebViewContainer>();
    handler = new MarloJsHandler(container.get());
    MarloJsHandler::Timing timing;
    timing.pollIntervalMs = pollIntervalMs;
    handler->setTiming(timing);
    container->setJavaScriptObject(bridgeName, handler);
    container->createBrowser(PageFixtures::sharePage());
    container->fakePage()->finishLoad(true);
}

void TestUploadSim::cleanup()
{
    container.reset();
    handler = nullptr;
    QVERIFY(saveLoginCache(KNuboIpcLoginCache()));
}

QString TestUploadSim::makeDocument(const QString &folder, const QString &name)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile document(path);
    if (document.open(QIODevice::WriteOnly))
        document.write("some text");
    return path;
}

// The states of the events with repeats folded: 3, 3, 2, 2, 4 gives 3, 2, 4.
QList<int> TestUploadSim::stateRuns() const
{
    QList<int> runs;
    for (const QJsonValue &event : container->fakePage()->events(uploadEvent)) {
        const int state = event.toObject().value(QStringLiteral("uploadState")).toInt();
        if (runs.isEmpty() || runs.last() != state)
            runs << state;
    }
    return runs;
}

void TestUploadSim::uploadRuns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fromCloudCache");
    QTest::addColumn<QList<int>>("runs");

    QTest::newRow("uploaded") << "plan.docx" << false << QList<int> { 3, 2, 4 };
    QTest::newRow("waits before the queue") << "waiting.docx" << false << QList<int> { 1, 3, 2, 4 };
    // Eleven queued answers in a row push the task to the front.
    QTest::newRow("long queue") << "longqueue.docx" << false << QList<int> { 3, 2, 4 };
    QTest::newRow("size limit") << "error19.docx" << false << QList<int> { 3, 2, 6 };
    QTest::newRow("error 32") << "error32.docx" << false << QList<int> { 3, 2, 7 };
    QTest::newRow("error 18") << "error18.docx" << false << QList<int> { 3, 2, 9 };
    QTest::newRow("other error") << "broken.docx" << false << QList<int> { 3, 2, 5 };
    QTest::newRow("task not created") << "notask.docx" << false << QList<int> { 3, 2, 11 };
    QTest::newRow("no local file") << "" << false << QList<int> { 10 };
    QTest::newRow("from the cloud cache") << "cached.docx" << true << QList<int> { 3, 2, 4 };
    QTest::newRow("from the cloud cache, error 32")
        << "error32.docx" << true << QList<int> { 3, 2, 7 };
}

void TestUploadSim::uploadRuns()
{
    QFETCH(QString, name);
    QFETCH(bool, fromCloudCache);
    QFETCH(QList<int>, runs);

    const QString cloudRoot = dir.filePath(QStringLiteral("cloud"));
    if (fromCloudCache) {
        KNuboIpcLoginCache login;
        login.isLogined = true;
        login.userId = QStringLiteral("1001");
        login.cloudRootFolder = cloudRoot;
        QVERIFY(saveLoginCache(login));
    }
    const QString folder = fromCloudCache ? cloudRoot : dir.filePath(QStringLiteral("local"));
    KShareFileInfo record;
    record.fileName = name;
    record.filePath
        = name.isEmpty() ? QString() : makeDocument(folder, QTest::currentDataTag() + name);
    record.isLocalFile = true;
    handler->setFileInfo(record);

    container->fakePage()->call(bridgeName, QStringLiteral("uploadRoamingFile"));
    const int last = runs.last();
    QTRY_VERIFY_WITH_TIMEOUT(stateRuns().contains(last), 15000);
    QTest::qWait(quietMs); // Proves that no further state comes.
    QCOMPARE(stateRuns(), runs);
    const QJsonObject final = container->fakePage()->events(uploadEvent).last().toObject();
    QCOMPARE(final.value(QStringLiteral("fileId")).toString().isEmpty(), last != 4);
}

void TestUploadSim::uploadedDocumentHasItsData()
{
    KShareFileInfo record;
    record.fileName = QStringLiteral("minutes.docx");
    record.filePath = makeDocument(dir.filePath(QStringLiteral("local")), record.fileName);
    record.isLocalFile = true;
    handler->setFileInfo(record);
    KxFakeWebPage *page = container->fakePage();

    const QString before = page->call(bridgeName, QStringLiteral("getFileData"));
    QTRY_COMPARE_WITH_TIMEOUT(page->answersTo(before).size(), 1, 5000);
    QCOMPARE(
        page->answersTo(before).first().value.toObject().value("result").toObject().value("fileId"),
        QJsonValue(QString()));

    page->call(bridgeName, QStringLiteral("uploadRoamingFile"));
    QTRY_VERIFY_WITH_TIMEOUT(stateRuns().contains(4), 10000);
    const QString fileId = page->events(uploadEvent).last().toObject().value("fileId").toString();
    QCOMPARE(handler->currentFileInfo().fileId, fileId);

    // The record now knows its cloud id, so the data come from the file information.
    const QString after = page->call(bridgeName, QStringLiteral("getFileData"));
    QTRY_COMPARE_WITH_TIMEOUT(page->answersTo(after).size(), 1, 5000);
    const QJsonObject data
        = page->answersTo(after).first().value.toObject().value("result").toObject();
    QCOMPARE(data.value(QStringLiteral("fileId")).toString(), fileId);
    QCOMPARE(data.value(QStringLiteral("fileSize")).toInt(), 9);
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestUploadSim test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uploadsim.moc"
