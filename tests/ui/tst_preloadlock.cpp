/*
 * Checks that KPreloadFileLock keeps out other processes and other threads, and that saves made
 * under it lose no sample. The test program starts itself again with "--child": main() then hands
 * over to runChild(), which saves, holds the lock or tries it, and answers through its exit code.
 * Parent and children meet at two points, a "go" file that releases the savers and the word "held"
 * on a holder's output. Child processes are parented to the test object, so that cleanup() can
 * find and kill them.
 */
#include "preloadtestdata.h"
#include "ui/preload/kpreloadfilelock.h"
#include "ui/preload/kpreloadstatisticfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace preloadtestdata;

namespace {

const QDate today(2024, 3, 18);
const qint64 initMs = 1710720000000;
// How often a child tries one save whose lock wait ran out.
const int lockTriesPerSave = 30;

// Child process: saves `count` runs, each with its own request and load sample, once "go" exists.
int childSave(const QString &dataDir, int count, int firstSample)
{
    // Start line for the savers: the parent creates the file after every child has started, so
    // their saves overlap. There is no timeout here; cleanup() kills a child left waiting.
    while (!QFile::exists(dataDir + QStringLiteral("/go")))
        QThread::msleep(2);
    const KPreloadStatisticFile file(dataDir);
    for (int i = 0; i < count; ++i) {
        KPreloadPageRun run;
        run.pageKey = QStringLiteral("SharePage");
        run.initTimeMs = initMs;
        // The same number serves as request delay and as load time, so one expected list checks
        // both collections.
        run.firstRequestTimeMs = initMs + firstSample + i;
        run.loadIntervals = { firstSample + i };
        // On a busy machine a holder can keep the lock past the bounded wait; the save is
        // then given up as designed and tried again, so only a lost update loses a sample.
        KPreloadStatisticFile::SaveResult result;
        // At most 30 calls in all: tries reaches 30 after the 30th failed wait and ends the loop.
        // Any result but LockFailed ends it at once.
        int tries = 0;
        do {
            result = file.save({ run }, 15, today);
        } while (
            result == KPreloadStatisticFile::SaveResult::LockFailed && ++tries < lockTriesPerSave);
        if (result != KPreloadStatisticFile::SaveResult::Saved)
            return 1;
    }
    return 0;
}

// Child process: holds the lock for `ms` once it has it, and says so on its output.
int childHold(int ms)
{
    // Held until the function returns, when the destructor lets go.
    KPreloadFileLock lock;
    if (!lock.wait())
        return 1;
    std::fputs("held\n", stdout);
    // Output to a pipe is buffered, so without the flush the parent would see "held" only when the
    // child exits and has already released the lock.
    std::fflush(stdout);
    QThread::msleep(static_cast<unsigned long>(ms));
    return 0;
}

// Child process: 0 when it gets the lock within the wait, 2 when not.
int childTry()
{
    KPreloadFileLock lock;
    return lock.wait() ? 0 : 2;
}

// Missing arguments read as empty strings and zeros. Each mode returns its own exit code, and 3
// marks an unknown mode, so it can't be taken for a refused lock (2).
int runChild(const QStringList &args)
{
    const QString mode = args.value(0);
    if (mode == QLatin1String("save"))
        return childSave(args.value(1), args.value(2).toInt(), args.value(3).toInt());
    if (mode == QLatin1String("hold"))
        return childHold(args.value(1).toInt());
    if (mode == QLatin1String("try"))
        return childTry();
    return 3;
}

QProcess *startChild(QObject *parent, const QStringList &args)
{
    auto *process = new QProcess(parent);
    // The child's error output goes straight to the test's own, while its standard output stays
    // readable for the "held" line.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), QStringList { "--child" } + args);
    return process;
}

// Returns -1 when the child doesn't finish in ten seconds, a value that neither expected answer (0
// or 2) matches.
int childTryExitCode()
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), { "--child", "try" });
    if (!process.waitForFinished(10000))
        return -1;
    return process.exitCode();
}

bool tryInOtherThread(int timeoutMs)
{
    bool got = false;
    QThread *thread = QThread::create([&got, timeoutMs] {
        KPreloadFileLock lock;
        got = lock.wait(timeoutMs);
    });
    thread->start();
    // Joining the thread makes the read of got safe from a race. By then the thread's lock is
    // destroyed too, so a successful try leaves nothing held.
    thread->wait();
    delete thread;
    return got;
}

} // namespace

class TestPreloadLock : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void processesSavingAtOnceLoseNoSample();
    void waitIsBounded_data();
    void waitIsBounded();
    void saveGivesUpWhileAnotherProcessHolds();
    void reentrantForItsThread();
};

void TestPreloadLock::cleanup()
{
    // A failed check must not leave a child holding the lock for the next test.
    const QList<QProcess *> children = findChildren<QProcess *>();
    for (QProcess *process : children) {
        process->kill();
        process->waitForFinished(5000);
        delete process;
    }
}

void TestPreloadLock::processesSavingAtOnceLoseNoSample()
{
    QTemporaryDir dir;
    const KPreloadStatisticFile file(dir.path());
    QVERIFY(file.ensureFolder());
    const int children = 3;
    const int savesEach = 15;
    QList<QProcess *> processes;
    for (int i = 0; i < children; ++i) {
        // Samples run 1000-1014, 2000-2014 and 3000-3014. No two saves share a value, so an
        // overwritten update shows up as a missing number.
        processes << startChild(this,
            { "save", dir.path(), QString::number(savesEach), QString::number(1000 * (i + 1)) });
    }
    for (QProcess *process : qAsConst(processes))
        QVERIFY(process->waitForStarted());
    // Opening for writing creates the empty file; the temporary QFile closes it at the end of the
    // statement.
    QVERIFY(QFile(dir.path() + QStringLiteral("/go")).open(QIODevice::WriteOnly));
    for (QProcess *process : qAsConst(processes)) {
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }

    QVector<int> expected;
    for (int i = 0; i < children; ++i) {
        for (int j = 0; j < savesEach; ++j)
            expected << 1000 * (i + 1) + j;
    }
    PreloadStatisticCfg record;
    QCOMPARE(file.read(record), KPreloadStatisticFile::ReadResult::Read);
    // Every save uses the same page and date, so all 45 samples must end up in one entry with one
    // day.
    QCOMPARE(record.PageLoadInfoCollection.size(), 1);
    QCOMPARE(record.PageLoadInfoCollection.first().dailyPageLoadInfoCollection.size(), 1);
    const DailyPageLoadInfo day
        = record.PageLoadInfoCollection.first().dailyPageLoadInfoCollection.first();
    QVector<int> requests = day.processStartLoadPageCollection;
    QVector<int> loads = day.pageLoadIntervalCollection;
    // The stored order depends on which child got the lock first, so only the sorted values can be
    // compared.
    std::sort(requests.begin(), requests.end());
    std::sort(loads.begin(), loads.end());
    QCOMPARE(requests, expected);
    QCOMPARE(loads, expected);
}

void TestPreloadLock::waitIsBounded_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("got");

    QTest::newRow("holder lets go within the wait") << 300 << true;
    QTest::newRow("holder keeps it past the wait") << 4000 << false;
}

void TestPreloadLock::waitIsBounded()
{
    QFETCH(int, holdMs);
    QFETCH(bool, got);

    QProcess *holder = startChild(this, { "hold", QString::number(holdMs) });
    // The holder prints only once it has the lock, so the wait below can't win by coming first.
    QVERIFY(holder->waitForReadyRead(10000));
    QCOMPARE(holder->readLine().trimmed(), QByteArray("held"));

    QElapsedTimer clock;
    clock.start();
    KPreloadFileLock lock;
    QCOMPARE(lock.wait(), got);
    QCOMPARE(lock.isHeld(), got);
    // A refusal must come from waiting the time out, not from giving up at once.
    if (!got)
        QVERIFY2(clock.elapsed() >= 990, qPrintable(QString::number(clock.elapsed())));
    // The holder must be gone before the next row starts its own.
    QVERIFY(holder->waitForFinished(10000));
    QCOMPARE(holder->exitCode(), 0);
}

void TestPreloadLock::saveGivesUpWhileAnotherProcessHolds()
{
    QTemporaryDir dir;
    const KPreloadStatisticFile file(dir.path());
    QVERIFY(file.ensureFolder());
    QVERIFY(file.write(makeRecord(15, 10000, 2000, QStringLiteral("SharePage{2024-03-18:4000:}"))));
    // Byte copy taken before the refused save, to prove that the save left the file untouched.
    const QByteArray before = [&] {
        QFile f(file.filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    QProcess *holder = startChild(this, { "hold", "3000" });
    QVERIFY(holder->waitForReadyRead(10000));
    KPreloadPageRun run;
    run.pageKey = QStringLiteral("SharePage");
    run.initTimeMs = initMs;
    run.firstRequestTimeMs = initMs + 9000;
    QCOMPARE(file.save({ run }, 15, today), KPreloadStatisticFile::SaveResult::LockFailed);
    QFile after(file.filePath());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QVERIFY(holder->waitForFinished(10000));

    // Once the holder is gone the same save goes through.
    QCOMPARE(file.save({ run }, 15, today), KPreloadStatisticFile::SaveResult::Saved);
}

void TestPreloadLock::reentrantForItsThread()
{
    // Heap objects let the two locks be released one by one, in a chosen order.
    auto outer = std::make_unique<KPreloadFileLock>();
    QVERIFY(outer->wait());
    QElapsedTimer clock;
    clock.start();
    auto inner = std::make_unique<KPreloadFileLock>();
    QVERIFY(inner->wait());
    // Well under the wait limit: the second lock in the same thread is granted without waiting for
    // the first.
    QVERIFY(clock.elapsed() < 900);

    // Reading while holding the lock takes it once more, as the save does.
    QTemporaryDir dir;
    PreloadStatisticCfg record;
    QCOMPARE(
        KPreloadStatisticFile(dir.path()).read(record), KPreloadStatisticFile::ReadResult::Missing);

    // Re-entry belongs to the thread, not the process: another thread here is refused just like
    // another process.
    QVERIFY(!tryInOtherThread(100));
    QCOMPARE(childTryExitCode(), 2);

    // Releasing the inner lock must not free the outer one; both tries still fail until the last
    // holder goes.
    inner.reset();
    QVERIFY(!tryInOtherThread(100));
    QCOMPARE(childTryExitCode(), 2);

    outer.reset();
    QVERIFY(tryInOtherThread(100));
    QCOMPARE(childTryExitCode(), 0);
}

int main(int argc, char **argv)
{
    // Checked before QtTest sees the arguments, since "--child" is not one of its options.
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        // Drops the program name and "--child", leaving the mode and its values.
        return runChild(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    TestPreloadLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preloadlock.moc"
