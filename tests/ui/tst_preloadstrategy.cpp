#include "support/dialogfixtures.h"
#include "preloadtestenv.h"
#include "ui/preload/kpreloadcefcontainertask.h"
#include "ui/preload/kpreloadfilelock.h"
#include "ui/preload/kpreloadstrategy.h"
#include "ui/preload/kpreloadtaskmanager.h"
#include "ui/preload/preloadexports.h"
#include "ui/preload/preloadregistry.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace preloadtestenv;

namespace {

const QString pageUrl = QStringLiteral("about:blank#share");
// Days past the bound in the large file: about 2 MiB of them.
const int largeFileOldDays = 6000;
// The save waits this long for the lock before it gives up.
const int saveGivesUpTimeoutMs = 10000;

// A day of history, given as its age in days.
DailyPageLoadInfo dayAged(int ageDays, const QVector<int> &requests, const QVector<int> &loads)
{
    DailyPageLoadInfo day;
    day.statisticDate
        = QDate::currentDate().addDays(-ageDays).toString(QStringLiteral("yyyy-MM-dd"));
    day.processStartLoadPageCollection = requests;
    day.pageLoadIntervalCollection = loads;
    return day;
}

// One recent day of `key` (age 1: a request of 7000 ms, a load of 2000 ms) behind thousands of
// days past the bound of 15.
QByteArray largeFileText(const QString &key)
{
    PreloadStatisticCfg record = preloadtestdata::makeRecord(15, 10000, 2000, QString());
    PageLoadCollectInfo entry;
    entry.pageTypeKey = key;
    for (int age = 16 + largeFileOldDays; age > 16; --age)
        entry.dailyPageLoadInfoCollection.append(
            dayAged(age, { 3000, 3100, 3200 }, { 400, 410, 420 }));
    entry.dailyPageLoadInfoCollection.append(dayAged(1, { 7000 }, { 2000 }));
    record.PageLoadInfoCollection = { entry };
    return KPreloadStatisticFile::fileText(record);
}

bool writeFile(const QString &dataDir, const QByteArray &text)
{
    const KPreloadStatisticFile file(dataDir);
    QFile out(file.filePath());
    return file.ensureFolder() && out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
}

// The saved history of the key, in the test's text form with ages for dates.
QString savedEntry(const QString &dataDir, const QString &key)
{
    PreloadStatisticCfg saved;
    if (KPreloadStatisticFile(dataDir).read(saved) != KPreloadStatisticFile::ReadResult::Read)
        return QStringLiteral("unreadable");
    for (const PageLoadCollectInfo &entry : qAsConst(saved.PageLoadInfoCollection)) {
        if (entry.pageTypeKey == key)
            return preloadtestdata::entryText(entry);
    }
    return QStringLiteral("none");
}

// The container pool's side of a preload: it sees the container before its page loads.
class BeforeLoadReceiver : public QObject
{
    Q_OBJECT

public:
    QList<QPointer<KxWebViewContainer>> seen;
    QList<int> loadsBefore;

    Q_INVOKABLE bool onBeforeloadUrl(QPointer<KxWebViewContainer> container)
    {
        seen.append(container);
        loadsBefore.append(container ? container->fakePage()->loadedUrls().size() : -1);
        return true;
    }
};

using StrategyRegistry = QMap<QString, QPointer<KPreloadStrategy>>;
using TaskRegistry = QMap<QString, QPointer<KPreloadTaskManager>>;

template <typename Map> Map *registryOf(const char *name)
{
    const QVariant property = qApp->property(name);
    return property.canConvert<void *>() ? static_cast<Map *>(property.value<void *>()) : nullptr;
}

} // namespace

class TestPreloadStrategy : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void delayFromStatisticsFile_data();
    void delayFromStatisticsFile();
    void missingOrCorruptFileGivesNoPages_data();
    void missingOrCorruptFileGivesNoPages();
    void registriesLiveOnApplicationProperties();
    void foreignAndDeadRegistryEntries();
    void initRetriedAfterMissingCloudRoot();
    void getBrowserContainerHandsOutOnce();
    void getBrowserContainerWithoutPreload();
    void uninitSavesStatisticsOnce();
    void filesDecideAsBefore_data();
    void filesDecideAsBefore();
    void callersBeforeTheReadEnds();
    void releaseWhileReadingKeepsTheRun_data();
    void releaseWhileReadingKeepsTheRun();
    void saveWithoutTheLockIsTriedAgain();

private:
    TestCloudSvrProxy proxy;
    KDcInfoC dcInfo;
};

void TestPreloadStrategy::init()
{
    KCoreApplication::instance()->setAccountSDK(&proxy);
    KCoreApplication::instance()->setDcInfo(&dcInfo);
    KDcInfoC::clearPostedEvents();
}

void TestPreloadStrategy::delayFromStatisticsFile_data()
{
    QTest::addColumn<QString>("bounds");
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("expectedDelay");

    QTest::newRow("averages within bounds") << "15/10000/2000"
                                            << "P{0:9000,11000:1500,2500}" << 8000;
    QTest::newRow("request average above the upper bound") << "15/10000/2000"
                                                           << "P{1:15000:}" << 10000;
    QTest::newRow("difference below the lower bound") << "15/10000/2000"
                                                      << "P{0:2500:1000}" << 2000;
    QTest::newRow("days pooled before averaging")
        << "15/10000/2000"
        << "P{0:4000:1000;3:6000,8000:3000,5000,1000}" << 3500;
    QTest::newRow("days past the bound dropped") << "15/10000/2000"
                                                 << "P{16:9000:1000}" << 0;
    QTest::newRow("day at the bound kept") << "15/10000/2000"
                                           << "P{15:9000:1000}" << 8000;
    QTest::newRow("old day dropped, recent kept") << "3/10000/2000"
                                                  << "P{4:60000:;1:6000:1000}" << 5000;
    QTest::newRow("load samples without requests") << "15/10000/2000"
                                                   << "P{0::1500,2500}" << 0;
    QTest::newRow("upper bound tested first on unordered bounds") << "15/3000/8000"
                                                                  << "P{0:5000:}" << 3000;
    QTest::newRow("later entry of a key wins") << "15/10000/2000"
                                               << "P{0:9000:} P{0:6000:1000}" << 5000;
}

void TestPreloadStrategy::delayFromStatisticsFile()
{
    QFETCH(QString, bounds);
    QFETCH(QString, history);
    QFETCH(int, expectedDelay);
    QTemporaryDir dir;
    const QStringList parts = bounds.split(QLatin1Char('/'));
    QVERIFY(
        writeStatistics(dir.path(), parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), history));

    KPreloadStrategy strategy;
    strategy.initPreLoad(QStringLiteral("P"), dir.path());
    QVERIFY(strategy.isInitialized());
    QVERIFY(statisticsRead(&strategy));
    QCOMPARE(strategy.getPreloadDelay(QStringLiteral("P")), expectedDelay);
    QCOMPARE(strategy.getPreloadDelay(QStringLiteral("OtherPage")), 0);
}

void TestPreloadStrategy::missingOrCorruptFileGivesNoPages_data()
{
    QTest::addColumn<QByteArray>("fileText");
    QTest::addColumn<QString>("expectedBounds");

    QTest::newRow("no file: default bounds") << QByteArray() << "15/10000/2000";
    QTest::newRow("not a statistics file") << QByteArray("<other><x/></other>") << "0/0/0";
}

void TestPreloadStrategy::missingOrCorruptFileGivesNoPages()
{
    QFETCH(QByteArray, fileText);
    QFETCH(QString, expectedBounds);
    QTemporaryDir dir;
    const QString path = KPreloadStatisticFile::filePathIn(dir.path());
    if (!fileText.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileText);
    }

    KPreloadStrategy strategy;
    strategy.initPreLoad(QStringLiteral("P"), dir.path());
    QCOMPARE(strategy.xmlPath(), path);
    QVERIFY(statisticsRead(&strategy));
    QVERIFY(QFileInfo(QFileInfo(path).absolutePath()).isDir());
    QCOMPARE(preloadtestdata::boundsText(strategy.statistics().commonInfo), expectedBounds);
    QCOMPARE(strategy.getPreloadDelay(QStringLiteral("P")), 0);
    // A request makes a page with the strategy's bounds; still no delay without history.
    strategy.setPageRequestTime(QStringLiteral("P"), QDateTime::currentMSecsSinceEpoch());
    QCOMPARE(strategy.getPreloadDelay(QStringLiteral("P")), 0);
}

void TestPreloadStrategy::registriesLiveOnApplicationProperties()
{
    QVERIFY(!getPreloadStrategy(QString()));
    QVERIFY(!getPreloadTaskManager(QString()));

    KPreloadStrategy *strategy = getPreloadStrategy(QStringLiteral("RegPage"));
    QVERIFY(strategy);
    QCOMPARE(strategy->parent(), qApp);
    QCOMPARE(getPreloadStrategy(QStringLiteral("RegPage")), strategy);
    QVERIFY(getPreloadStrategy(QStringLiteral("RegOther")) != strategy);

    KPreloadTaskManager *manager = getPreloadTaskManager(QStringLiteral("RegPage"));
    QVERIFY(manager);
    QCOMPARE(manager->parent(), qApp);
    QCOMPARE(getPreloadTaskManager(QStringLiteral("RegPage")), manager);

    // Another copy of the module reads the same maps through the properties.
    auto *strategies = registryOf<StrategyRegistry>("__StrategyMapName__");
    auto *managers = registryOf<TaskRegistry>("__TaskMapName__");
    QVERIFY(strategies);
    QVERIFY(managers);
    QVERIFY(static_cast<void *>(strategies) != static_cast<void *>(managers));
    QCOMPARE(strategies->value(QStringLiteral("RegPage")).data(), strategy);
    QCOMPARE(managers->value(QStringLiteral("RegPage")).data(), manager);
    QVERIFY(!strategies->contains(QString()));
}

void TestPreloadStrategy::foreignAndDeadRegistryEntries()
{
    QVERIFY(getPreloadStrategy(QStringLiteral("RegPage")));
    auto *strategies = registryOf<StrategyRegistry>("__StrategyMapName__");
    QVERIFY(strategies);

    // An object that another copy of the module registered is used as it is.
    auto *foreign = new KPreloadStrategy(qApp);
    strategies->insert(QStringLiteral("ForeignPage"), foreign);
    QCOMPARE(getPreloadStrategy(QStringLiteral("ForeignPage")), foreign);

    // A dead entry gives nothing and is not replaced.
    auto *dying = new KPreloadStrategy(qApp);
    strategies->insert(QStringLiteral("DeadPage"), dying);
    delete dying;
    QVERIFY(!getPreloadStrategy(QStringLiteral("DeadPage")));
    QVERIFY(!getPreloadStrategy(QStringLiteral("DeadPage")));
    QVERIFY(strategies->contains(QStringLiteral("DeadPage")));
}

void TestPreloadStrategy::initRetriedAfterMissingCloudRoot()
{
    const QString key = QStringLiteral("RetryPage");
    QVERIFY(setLoginRoot(QString()));
    preloadBrowserContainer(key, pageUrl, 0, QStringLiteral("kshare_common_dialog"), nullptr,
        QString(), nullptr, QString());
    KPreloadStrategy *strategy = getPreloadStrategy(key);
    QVERIFY(strategy);
    QVERIFY(!strategy->isInitialized());
    QVERIFY(strategy->xmlPath().isEmpty());
    QCOMPARE(getPreloadTaskManager(key)->queuedCount(key), 1);

    // The cloud root arrives later in the run: the next preload initialises.
    QTemporaryDir dir;
    QVERIFY(writeStatistics(dir.path(), 15, 10000, 2000, "RetryPage{0:7000:2000}"));
    QVERIFY(setLoginRoot(dir.path()));
    preloadBrowserContainer(key, pageUrl, 0, QStringLiteral("kshare_common_dialog"), nullptr,
        QString(), nullptr, QString());
    QVERIFY(strategy->isInitialized());
    QCOMPARE(strategy->xmlPath(), KPreloadStatisticFile::filePathIn(dir.path()));
    QVERIFY(statisticsRead(strategy));
    QCOMPARE(strategy->getPreloadDelay(key), 5000);
    QCOMPARE(getPreloadTaskManager(key)->queuedCount(key), 2);

    // Once initialised, another folder changes nothing.
    QTemporaryDir other;
    strategy->initPreLoad(key, other.path());
    QCOMPARE(strategy->xmlPath(), KPreloadStatisticFile::filePathIn(dir.path()));
    getPreloadTaskManager(key)->releaseAllTask();
}

void TestPreloadStrategy::getBrowserContainerHandsOutOnce()
{
    const QString key = QStringLiteral("HandPage");
    QTemporaryDir dir;
    QVERIFY(setLoginRoot(dir.path()));
    BeforeLoadReceiver receiver;
    preloadBrowserContainer(key, pageUrl, 0, QStringLiteral("kshare_common_dialog"), &receiver,
        QStringLiteral("onBeforeloadUrl"), nullptr, QString());
    // No statistics yet: nothing is prepared before the request.
    QVERIFY(receiver.seen.isEmpty());

    QWidget holder;
    QPointer<KxWebViewContainer> container = getBrowserContainer(key, &holder);
    QVERIFY(container);
    QCOMPARE(container->parent(), &holder);
    QCOMPARE(container->name(), QStringLiteral("kshare_common_dialog"));
    QCOMPARE(container->appId(), QStringLiteral("velmarimg"));
    QCOMPARE(receiver.seen.size(), 1);
    QCOMPARE(receiver.seen.first().data(), container.data());
    QCOMPARE(receiver.loadsBefore, QList<int> { 0 });
    QCOMPARE(container->fakePage()->loadedUrls(), QList<QUrl> { QUrl(pageUrl) });

    const QList<KDcInfoC::Event> requests
        = DialogFixtures::eventsNamed(QStringLiteral("cloud_cefpreload_manualload"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().fields.value(QStringLiteral("key")), key);
    QCOMPARE(requests.first().fields.value(QStringLiteral("preloadtime")), QStringLiteral("0"));

    QVERIFY(!getBrowserContainer(key, &holder));
    QCOMPARE(getPreloadTaskManager(key)->keptCount(), 1);

    container->fakePage()->finishLoad(true);
    const QList<KDcInfoC::Event> loads
        = DialogFixtures::eventsNamed(QStringLiteral("cloud_cefpreload_loadurl"));
    QCOMPARE(loads.size(), 1);
    QCOMPARE(loads.first().fields.value(QStringLiteral("preload")), QStringLiteral("false"));
    QVERIFY(loads.first().fields.value(QStringLiteral("totaltime")).toInt() >= 0);

    // The task goes at release; the container stays with its holder.
    getPreloadTaskManager(key)->releaseAllTask();
    QVERIFY(container);
}

void TestPreloadStrategy::getBrowserContainerWithoutPreload()
{
    const QString key = QStringLiteral("NeverPreloaded");
    QWidget holder;
    QVERIFY(!getBrowserContainer(key, &holder));
    QVERIFY(getPreloadTaskManager(key));
    QCOMPARE(getPreloadTaskManager(key)->queuedCount(key), 0);
    QVERIFY(DialogFixtures::eventsNamed(QStringLiteral("cloud_cefpreload_manualload")).isEmpty());
}

void TestPreloadStrategy::uninitSavesStatisticsOnce()
{
    const QString key = QStringLiteral("SavePage");
    QTemporaryDir dir;
    QVERIFY(setLoginRoot(dir.path()));
    preloadBrowserContainer(key, pageUrl, 0, QStringLiteral("kshare_common_dialog"), nullptr,
        QString(), nullptr, QString());
    QTest::qWait(30); // The request comes a measurable time after the start.
    QWidget holder;
    QPointer<KxWebViewContainer> container = getBrowserContainer(key, &holder);
    QVERIFY(container);
    container->fakePage()->finishLoad(true);
    QPointer<KPreloadTaskManager> manager = getPreloadTaskManager(key);

    uninitPreLoadModule();
    KPreloadStrategy *strategy = getPreloadStrategy(key);
    QVERIFY(strategy->isReleased());
    QVERIFY(manager->isReleased());
    QCOMPARE(manager->keptCount(), 0);

    const QString path = KPreloadStatisticFile::filePathIn(dir.path());
    PreloadStatisticCfg saved;
    QCOMPARE(
        KPreloadStatisticFile(dir.path()).read(saved), KPreloadStatisticFile::ReadResult::Read);
    QCOMPARE(preloadtestdata::boundsText(saved.commonInfo), QStringLiteral("15/10000/2000"));
    PageLoadCollectInfo entry;
    for (const PageLoadCollectInfo &candidate : qAsConst(saved.PageLoadInfoCollection)) {
        if (candidate.pageTypeKey == key)
            entry = candidate;
    }
    QCOMPARE(entry.dailyPageLoadInfoCollection.size(), 1);
    const DailyPageLoadInfo day = entry.dailyPageLoadInfoCollection.first();
    QCOMPARE(day.statisticDate, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(day.processStartLoadPageCollection.size(), 1);
    QVERIFY(day.processStartLoadPageCollection.first() >= 30);
    QCOMPARE(day.pageLoadIntervalCollection.size(), 1);

    // The application's quit after the export finds everything released: no second save.
    const QByteArray firstSave = fileBytes(path);
    QVERIFY(!firstSave.isEmpty());
    QVERIFY(QFile::remove(path));
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
    QVERIFY(!QFileInfo::exists(path));
    uninitPreLoadModule();
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(container);
}

void TestPreloadStrategy::filesDecideAsBefore_data()
{
    QTest::addColumn<QByteArray>("fileText");
    QTest::addColumn<QString>("expectedBounds");
    QTest::addColumn<int>("expectedDelay");
    // Empty: the file is left as it was.
    QTest::addColumn<QString>("expectedSaved");

    const QByteArray recent = KPreloadStatisticFile::fileText(preloadtestdata::makeRecord(
        15, 10000, 2000, withDates(QStringLiteral("P{20:9000:1000;2:7000:2000}"))));
    // A null text: no file at all; an empty one: a file of no bytes.
    QTest::newRow("missing") << QByteArray() << "15/10000/2000" << 0 << "P{0:4321:1234}";
    QTest::newRow("empty") << QByteArray("") << "0/0/0" << 0 << "";
    QTest::newRow("cut in the middle") << recent.left(recent.size() / 2) << "0/0/0" << 0 << "";
    QTest::newRow("past maxStatisticDays")
        << recent << "15/10000/2000" << 5000 << "P{2:7000:2000;0:4321:1234}";
    QTest::newRow("large") << largeFileText(QStringLiteral("P")) << "15/10000/2000" << 5000
                           << "P{1:7000:2000;0:4321:1234}";
}

void TestPreloadStrategy::filesDecideAsBefore()
{
    QFETCH(QByteArray, fileText);
    QFETCH(QString, expectedBounds);
    QFETCH(int, expectedDelay);
    QFETCH(QString, expectedSaved);
    QTemporaryDir dir;
    if (!fileText.isNull())
        QVERIFY(writeFile(dir.path(), fileText));

    KPreloadStrategy strategy;
    strategy.initPreLoad(QStringLiteral("P"), dir.path());
    QVERIFY(statisticsRead(&strategy));
    QCOMPARE(preloadtestdata::boundsText(strategy.statistics().commonInfo), expectedBounds);
    QCOMPARE(strategy.getPreloadDelay(QStringLiteral("P")), expectedDelay);

    strategy.setPageRequestTime(QStringLiteral("P"), strategy.initTime() + 4321);
    strategy.addPageLoadInterval(QStringLiteral("P"), 1234);
    strategy.unInititPreLoad();
    strategy.waitForFileWork();
    QVERIFY(strategy.isReleased());
    if (expectedSaved.isEmpty())
        QCOMPARE(fileBytes(strategy.xmlPath()), fileText);
    else
        QCOMPARE(savedEntry(dir.path(), QStringLiteral("P")), withDates(expectedSaved));
}

void TestPreloadStrategy::callersBeforeTheReadEnds()
{
    const QString key = QStringLiteral("EarlyPage");
    QTemporaryDir dir;
    QVERIFY(writeStatistics(dir.path(), 15, 10000, 2000, "EarlyPage{0:7000:2000}"));
    KPreloadStrategy *strategy = getPreloadStrategy(key);
    KPreloadTaskManager *manager = getPreloadTaskManager(key);
    strategy->initPreLoad(key, dir.path());

    // Until the read is taken in, no page has its delay and no task arms its timer.
    QVERIFY(strategy->isReadingStatistics());
    QCOMPARE(strategy->getPreloadDelay(key), 0);
    QCOMPARE(
        preloadtestdata::boundsText(strategy->statistics().commonInfo), QStringLiteral("0/0/0"));
    const auto newTask = [&key] {
        return new KPreloadCefContainerTask(nullptr, key, pageUrl, 0,
            QStringLiteral("kshare_common_dialog"), nullptr, QString(), nullptr, QString());
    };
    QPointer<KPreloadCefContainerTask> requested = newTask();
    QPointer<KPreloadCefContainerTask> waiting = newTask();
    requested->startPreLoad();
    manager->addTask(key, requested);
    waiting->startPreLoad();
    manager->addTask(key, waiting);
    QVERIFY(!requested->isTimerActive());
    QVERIFY(!waiting->isTimerActive());

    // A request meanwhile builds its container at once, and its samples reach the file.
    strategy->setPageRequestTime(key, strategy->initTime() + 4321);
    strategy->addPageLoadInterval(key, 1234);
    QWidget holder;
    QPointer<KxWebViewContainer> container = getBrowserContainer(key, &holder);
    QVERIFY(container);
    QCOMPARE(requested->webViewContainer(), container.data());

    QVERIFY(statisticsRead(strategy));
    QCOMPARE(strategy->getPreloadDelay(key), 5000);
    QVERIFY(waiting->isTimerActive());
    QCOMPARE(waiting->delay(), 5000);
    QVERIFY(!requested->isTimerActive());
    QVERIFY(!requested->isTriggered());
    // Once read, a task arms its timer at once.
    QScopedPointer<KPreloadCefContainerTask> later(newTask());
    later->startPreLoad();
    QVERIFY(later->isTimerActive());

    strategy->unInititPreLoad();
    strategy->waitForFileWork();
    QCOMPARE(
        savedEntry(dir.path(), key), withDates(QStringLiteral("EarlyPage{0:7000,4321:2000,1234}")));
    manager->releaseAllTask();
    QVERIFY(container);
}

void TestPreloadStrategy::releaseWhileReadingKeepsTheRun_data()
{
    QTest::addColumn<bool>("byQuit");

    QTest::newRow("module release") << false;
    QTest::newRow("application quit") << true;
}

void TestPreloadStrategy::releaseWhileReadingKeepsTheRun()
{
    QFETCH(bool, byQuit);
    const QString key = byQuit ? QStringLiteral("QuitPage") : QStringLiteral("UnloadPage");
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path(), largeFileText(key)));
    QVERIFY(setLoginRoot(dir.path()));
    preloadBrowserContainer(key, pageUrl, 0, QStringLiteral("kshare_common_dialog"), nullptr,
        QString(), nullptr, QString());
    KPreloadStrategy *strategy = getPreloadStrategy(key);
    QVERIFY(strategy->isReadingStatistics());
    strategy->setPageRequestTime(key, strategy->initTime() + 4321);
    strategy->addPageLoadInterval(key, 1234);

    // No event-loop turn between the release and the look at the file: after a quit none
    // comes, and after the module's release its code is gone.
    if (byQuit)
        strategy->onQuitRelease();
    else
        uninitPreLoadModule();
    QVERIFY(strategy->isReleased());
    QVERIFY(!strategy->isReadingStatistics());
    QCOMPARE(
        savedEntry(dir.path(), key), withDates(key + QStringLiteral("{1:7000:2000;0:4321:1234}")));
    // A released strategy has no pages left, also when its read came in after the release.
    QCOMPARE(strategy->getPreloadDelay(key), 0);
    getPreloadTaskManager(key)->releaseAllTask();
}

void TestPreloadStrategy::saveWithoutTheLockIsTriedAgain()
{
    QTemporaryDir dir;
    QVERIFY(writeStatistics(dir.path(), 15, 10000, 2000, "P{0:7000:2000}"));
    KPreloadStrategy strategy;
    strategy.initPreLoad(QStringLiteral("P"), dir.path());
    QVERIFY(statisticsRead(&strategy));
    strategy.setPageRequestTime(QStringLiteral("P"), strategy.initTime() + 4321);
    strategy.addPageLoadInterval(QStringLiteral("P"), 1234);

    // This thread holds the lock: the save on the strategy's thread gives up.
    auto held = std::make_unique<KPreloadFileLock>();
    QVERIFY(held->wait());
    strategy.unInititPreLoad();
    QTRY_VERIFY_WITH_TIMEOUT(!strategy.isReleased(), saveGivesUpTimeoutMs);
    QCOMPARE(strategy.getPreloadDelay(QStringLiteral("P")), 5000);
    QCOMPARE(
        savedEntry(dir.path(), QStringLiteral("P")), withDates(QStringLiteral("P{0:7000:2000}")));

    // The pages came back with what they measured; a later call saves it.
    strategy.addPageLoadInterval(QStringLiteral("P"), 555);
    held.reset();
    strategy.unInititPreLoad();
    strategy.waitForFileWork();
    QVERIFY(strategy.isReleased());
    QCOMPARE(savedEntry(dir.path(), QStringLiteral("P")),
        withDates(QStringLiteral("P{0:7000,4321:2000,1234,555}")));
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestPreloadStrategy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preloadstrategy.moc"
