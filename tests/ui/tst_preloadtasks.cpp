#include "preloadtestenv.h"
#include "ui/preload/kpreloadcefcontainertask.h"
#include "ui/preload/kpreloadstrategy.h"
#include "ui/preload/kpreloadtaskmanager.h"
#include "ui/preload/preloadexports.h"
#include "ui/preload/preloadregistry.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kxfakewebpage.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace preloadtestenv;

namespace {

const QString pageUrl = QStringLiteral("about:blank#preload");

// Records the before-load and after-load calls with the number of loads started at that moment.
class LoadReceiver : public QObject
{
    Q_OBJECT

public:
    QStringList calls;

    Q_INVOKABLE bool onBeforeloadUrl(QPointer<KxWebViewContainer> container)
    {
        record(QStringLiteral("before"), container);
        return true;
    }
    Q_INVOKABLE bool onAfterloadUrl(QPointer<KxWebViewContainer> container)
    {
        record(QStringLiteral("after"), container);
        return true;
    }

private:
    void record(const QString &name, const QPointer<KxWebViewContainer> &container)
    {
        calls << QStringLiteral("%1:%2").arg(name).arg(
            container ? container->fakePage()->loadedUrls().size() : -1);
    }
};

KPreloadCefContainerTask *newTask(const QString &key, QObject *receiver = nullptr,
    const QString &before = QString(), const QString &after = QString())
{
    return new KPreloadCefContainerTask(nullptr, key, pageUrl, 0,
        QStringLiteral("kshare_common_dialog"), receiver, before, receiver, after);
}

QList<QHash<QString, QString>> fieldsOf(const QString &name)
{
    QList<QHash<QString, QString>> found;
    for (const KDcInfoC::Event &event : KDcInfoC::postedEvents()) {
        if (event.name == name)
            found.append(event.fields);
    }
    return found;
}

} // namespace

class TestPreloadTasks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void queuesHandOutOldestFirst();
    void releaseDeletesQueuedAndKeptTasksOnce();
    void noDelayBuildsOnRequest();
    void receiverCalls_data();
    void receiverCalls();
    void timerPreloadsBeforeRequest();
    void requestBeforeTimerBuildsAtOnce();
    void popupProcessEvents();

private:
    TestCloudSvrProxy proxy;
    KDcInfoC dcInfo;
};

void TestPreloadTasks::init()
{
    KCoreApplication::instance()->setAccountSDK(&proxy);
    KCoreApplication::instance()->setDcInfo(&dcInfo);
    KDcInfoC::clearPostedEvents();
}

void TestPreloadTasks::queuesHandOutOldestFirst()
{
    KPreloadTaskManager manager;
    QPointer<KPreloadTaskBase> first = newTask(QStringLiteral("A"));
    QPointer<KPreloadTaskBase> second = newTask(QStringLiteral("A"));
    QPointer<KPreloadTaskBase> gone = newTask(QStringLiteral("A"));
    QPointer<KPreloadTaskBase> other = newTask(QStringLiteral("B"));
    manager.addTask(QStringLiteral("A"), first);
    manager.addTask(QStringLiteral("A"), second);
    manager.addTask(QStringLiteral("A"), gone);
    manager.addTask(QStringLiteral("B"), other);
    delete gone.data();

    QVERIFY(!manager.getTask(QStringLiteral("Missing")));
    QCOMPARE(manager.getTask(QStringLiteral("A")).data(), first.data());
    QCOMPARE(manager.getTask(QStringLiteral("B")).data(), other.data());
    QCOMPARE(manager.getTask(QStringLiteral("A")).data(), second.data());
    // A task deleted while queued comes out as nothing, and the queue moves on.
    QCOMPARE(manager.queuedCount(QStringLiteral("A")), 1);
    QVERIFY(!manager.getTask(QStringLiteral("A")));
    QCOMPARE(manager.queuedCount(QStringLiteral("A")), 0);
    QVERIFY(!manager.getTask(QStringLiteral("A")));
    delete first.data();
    delete second.data();
    delete other.data();
}

void TestPreloadTasks::releaseDeletesQueuedAndKeptTasksOnce()
{
    KPreloadTaskManager manager;
    QPointer<KPreloadTaskBase> queuedA = newTask(QStringLiteral("A"));
    QPointer<KPreloadTaskBase> queuedB = newTask(QStringLiteral("B"));
    QPointer<KPreloadTaskBase> kept = newTask(QStringLiteral("A"));
    manager.addTask(QStringLiteral("A"), queuedA);
    manager.addTask(QStringLiteral("B"), queuedB);
    manager.keepTask(kept);
    manager.keepTask(nullptr);
    QCOMPARE(manager.keptCount(), 1);

    kept->createBrowser();
    QPointer<KxWebViewContainer> container
        = qobject_cast<KPreloadCefContainerTask *>(kept.data())->webViewContainer();
    QVERIFY(container);

    manager.releaseAllTask();
    QVERIFY(manager.isReleased());
    QVERIFY(!queuedA);
    QVERIFY(!queuedB);
    QVERIFY(!kept);
    // The task does not own its container.
    QVERIFY(container);
    delete container.data();

    // After the release the manager still queues, but a second release deletes nothing.
    QPointer<KPreloadTaskBase> late = newTask(QStringLiteral("A"));
    manager.addTask(QStringLiteral("A"), late);
    manager.releaseAllTask();
    QVERIFY(late);
    QCOMPARE(manager.getTask(QStringLiteral("A")).data(), late.data());
    delete late.data();
}

void TestPreloadTasks::noDelayBuildsOnRequest()
{
    // A key whose strategy has no history: no timer is armed.
    const QString key = QStringLiteral("NoDelayPage");
    QScopedPointer<KPreloadCefContainerTask> task(newTask(key));
    task->startPreLoad();
    QCOMPARE(task->delay(), 0);
    QVERIFY(!task->isTimerActive());
    QVERIFY(!task->isBrowserCreated());
    QVERIFY(!task->webViewContainer());

    task->startRequestClock();
    task->sendGetContainerEvent();
    task->createBrowser();
    QPointer<KxWebViewContainer> container = task->webViewContainer();
    QVERIFY(container);
    QVERIFY(task->isBrowserCreated());
    QVERIFY(!container->parent());
    task->createBrowser();
    QCOMPARE(task->webViewContainer(), container.data());
    QCOMPARE(container->fakePage()->loadedUrls().size(), 1);

    QTest::qWait(20); // The load takes a measurable time.
    container->fakePage()->finishLoad(false, QStringLiteral("net error"), -2);
    container->fakePage()->followLink(QUrl(QStringLiteral("about:blank#next")));
    container->fakePage()->finishLoad(true);

    const QList<QHash<QString, QString>> loads
        = fieldsOf(QStringLiteral("cloud_cefpreload_loadurl"));
    QCOMPARE(loads.size(), 1);
    const QHash<QString, QString> load = loads.first();
    QCOMPARE(load.value(QStringLiteral("key")), key);
    QCOMPARE(load.value(QStringLiteral("succeed")), QStringLiteral("false"));
    QCOMPARE(load.value(QStringLiteral("preload")), QStringLiteral("false"));
    QCOMPARE(load.value(QStringLiteral("preloadcontainer")), QStringLiteral("false"));
    QCOMPARE(load.value(QStringLiteral("firstload")), QStringLiteral("true"));
    QCOMPARE(load.value(QStringLiteral("urltype")), QStringLiteral("2"));
    const int total = load.value(QStringLiteral("totaltime")).toInt();
    QVERIFY2(total >= 20, qPrintable(load.value(QStringLiteral("totaltime"))));
    QVERIFY(total >= load.value(QStringLiteral("loadtime")).toInt());
    QCOMPARE(fieldsOf(QStringLiteral("cloud_cefpreload_manualload"))
                 .first()
                 .value(QStringLiteral("preloadtime")),
        QStringLiteral("0"));
    task.reset();
    QVERIFY(container);
    delete container.data();
}

void TestPreloadTasks::receiverCalls_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("expectedCalls");

    QTest::newRow("both, around the load start")
        << "onBeforeloadUrl"
        << "onAfterloadUrl" << QStringList { "before:0", "after:1" };
    QTest::newRow("before only") << "onBeforeloadUrl"
                                 << "" << QStringList { "before:0" };
    QTest::newRow("unknown method skipped") << "noSuchMethod"
                                            << "onAfterloadUrl" << QStringList { "after:1" };
}

void TestPreloadTasks::receiverCalls()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, expectedCalls);
    LoadReceiver receiver;
    QScopedPointer<KPreloadCefContainerTask> task(
        newTask(QStringLiteral("ReceiverPage"), &receiver, before, after));
    task->createBrowser();
    QCOMPARE(receiver.calls, expectedCalls);
    QVERIFY(task->isBrowserCreated());
    QCOMPARE(task->webViewContainer()->fakePage()->loadedUrls(), QList<QUrl> { QUrl(pageUrl) });
    delete task->webViewContainer();
}

void TestPreloadTasks::timerPreloadsBeforeRequest()
{
    const QString key = QStringLiteral("TimerPage");
    QTemporaryDir dir;
    QVERIFY(writeStatistics(dir.path(), 15, 40, 10, "TimerPage{0:100:}"));
    getPreloadStrategy(key)->initPreLoad(key, dir.path());
    QVERIFY(statisticsRead(getPreloadStrategy(key)));
    QCOMPARE(getPreloadStrategy(key)->getPreloadDelay(key), 40);

    QPointer<KPreloadCefContainerTask> task = newTask(key);
    KPreloadTaskManager *manager = getPreloadTaskManager(key);
    task->startPreLoad();
    manager->addTask(key, task);
    QVERIFY(task->isTimerActive());
    QVERIFY(!task->webViewContainer());

    QTRY_VERIFY(task->webViewContainer());
    QVERIFY(task->isTriggered());
    const QList<QHash<QString, QString>> triggers
        = fieldsOf(QStringLiteral("cloud_cefpreload_trigger"));
    QCOMPARE(triggers.size(), 1);
    QVERIFY(triggers.first().value(QStringLiteral("interval")).toInt() >= 40);

    // The request takes the container made by the timer; no second one is made.
    QWidget holder;
    KxWebViewContainer *prepared = task->webViewContainer();
    QCOMPARE(getBrowserContainer(key, &holder), prepared);
    QCOMPARE(prepared->parent(), &holder);
    QVERIFY(task->isTriggered());
    QVERIFY(fieldsOf(QStringLiteral("cloud_cefpreload_manualload"))
                .first()
                .value(QStringLiteral("preloadtime"))
                .toInt()
        <= 0);

    prepared->fakePage()->finishLoad(true);
    const QHash<QString, QString> load
        = fieldsOf(QStringLiteral("cloud_cefpreload_loadurl")).first();
    QCOMPARE(load.value(QStringLiteral("preload")), QStringLiteral("true"));
    QCOMPARE(load.value(QStringLiteral("totaltime")), QStringLiteral("-1"));
    manager->releaseAllTask();
    QVERIFY(!task);
}

void TestPreloadTasks::requestBeforeTimerBuildsAtOnce()
{
    const QString key = QStringLiteral("SlowPage");
    QTemporaryDir dir;
    QVERIFY(writeStatistics(dir.path(), 15, 60000, 60000, "SlowPage{0:100:}"));
    getPreloadStrategy(key)->initPreLoad(key, dir.path());
    QVERIFY(statisticsRead(getPreloadStrategy(key)));

    QPointer<KPreloadCefContainerTask> task = newTask(key);
    KPreloadTaskManager *manager = getPreloadTaskManager(key);
    task->startPreLoad();
    manager->addTask(key, task);
    QVERIFY(task->isTimerActive());

    QWidget holder;
    QPointer<KxWebViewContainer> container = getBrowserContainer(key, &holder);
    QVERIFY(container);
    QVERIFY(!task->isTimerActive());
    QVERIFY(!task->isTriggered());
    const int preloadTime = fieldsOf(QStringLiteral("cloud_cefpreload_manualload"))
                                .first()
                                .value(QStringLiteral("preloadtime"))
                                .toInt();
    QVERIFY2(preloadTime > 50000, qPrintable(QString::number(preloadTime)));

    container->fakePage()->finishLoad(true);
    const QHash<QString, QString> load
        = fieldsOf(QStringLiteral("cloud_cefpreload_loadurl")).first();
    QCOMPARE(load.value(QStringLiteral("preload")), QStringLiteral("false"));
    QVERIFY(load.value(QStringLiteral("totaltime")).toInt() >= 0);
    QVERIFY(fieldsOf(QStringLiteral("cloud_cefpreload_trigger")).isEmpty());
    manager->releaseAllTask();
}

void TestPreloadTasks::popupProcessEvents()
{
    QScopedPointer<KPreloadCefContainerTask> task(newTask(QStringLiteral("PopupPage")));
    task->createBrowser();
    QPointer<KxWebViewContainer> container = task->webViewContainer();
    QTRY_COMPARE(fieldsOf(QStringLiteral("cloud_sharekweb_popupprocess")).size(), 1);
    QHash<QString, QString> created
        = fieldsOf(QStringLiteral("cloud_sharekweb_popupprocess")).first();
    QCOMPARE(created.value(QStringLiteral("process")), QStringLiteral("cef_load"));
    QCOMPARE(created.value(QStringLiteral("result")), QStringLiteral("success"));
    QCOMPARE(created.value(QStringLiteral("error")), QString());
    QCOMPARE(created.value(QStringLiteral("load_version")), QStringLiteral("2"));

    container->fakePage()->finishLoad(false, QStringLiteral("page gone"), -6);
    const QList<QHash<QString, QString>> events
        = fieldsOf(QStringLiteral("cloud_sharekweb_popupprocess"));
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.last().value(QStringLiteral("process")), QStringLiteral("local_load"));
    QCOMPARE(events.last().value(QStringLiteral("result")), QStringLiteral("fail"));
    QCOMPARE(events.last().value(QStringLiteral("error")), QStringLiteral("page gone"));
    delete container.data();
}

int main(int argc, char **argv)
{
    KCoreApplication application(argc, argv);
    TestPreloadTasks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preloadtasks.moc"
