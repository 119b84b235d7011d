// Opening the share dialog, timed from the export call showFileSharingDlg until the shown page
// has the answer to a bridge call (a time stamp the page takes, on the same clock as ours), for
// marlo and, in the same run, for a bare QWebEngineView + QWebChannel showing the same page
// files: built on the call, the first use of a pooled dialog, a re-show, opens in quick
// succession with a pool of three, a bridge call timed in the page, the memory per preloaded
// dialog, and what a large preload statistics file costs the first preload.
// Every scenario runs in a child process of its own, with a fresh host home and its own
// nubo-sim; the children's log lines go to the log file, the terminal gets a table.
// Run under a display: xvfb-run -a -s "-screen 0 1600x1200x24" build/bin/bench_shareopen --help
#include "baresharebridge.h"
#include "bareshareview.h"
#include "benchstats.h"
#include "core/marloexport.h"
#include "core/pageurls.h"
#include "hux/huxproduct.h"
#include "hux/korvixcloudsettings.h"
#include "ui/ksharecommondlg.h"
#include "ui/preload/kpreloadstatisticfile.h"
#include "webshare/knewfilesharedlg.h"
#include "webshare/kpreloadfilesharedlg.h"
#include "webshare/kpreloadfilesharedlgmgr.h"
#include "win/hosthome.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMetaEnum>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

MARLO_EXPORT int showFileSharingDlg(QWidget *parent, QString fileId, QString fileName,
    QString filePath, QString appName, qint64 fileSize, qint64 lastModifyTime,
    bool firstShowSetting, qint64 tabId, QString defaultSuffix);
MARLO_EXPORT void createPreloadShareDlg(QWidget *parent);

namespace {

const int defaultOpens = 10;
const int openLimitMs = 30000;
const int preloadLimitMs = 60000;
// Today a dialog back in the pool is ready again only after its page reloads.
const int readyAgainLimitMs = 60000;
const int closeLimitMs = 5000;
const int afterCloseMs = 50;
const int pollMs = 2;
// Seldom, so that asking does not crowd the bridge calls being timed.
const int callsPollMs = 100;
const int burstSpacingMs = 300;
const int burstPoolSize = 3;
const int memoryDialogs = 5;
// Long enough for the engine's short-lived helpers to go again.
const int settleBeforePssMs = 3000;
const int pssReadings = 5;
const int pssReadingGapMs = 500;
// The sweep over 0..5 dialogs is noisy on a busy machine: the median slope of a few sweeps.
const int memoryRuns = 3;
const int bridgeCalls = 30;
const int statisticsWindowMs = 3000;
const int statisticsTickMs = 1;
const double defaultStatisticsMib = 5.0;
const int childLimitMs = 15 * 60 * 1000;
const int simStartLimitMs = 10000;
const QSize fallbackDialogSize(560, 420);
const QSize hostWindowSize(200, 100);
const int statisticsSamplesPerDay = 40;
// Event deliveries shorter than this are not counted as keeping the GUI thread busy.
const double busyEventMs = 0.2;
const int busiestShown = 12;

const QString preloadSwitch = QStringLiteral("SharePagePreLoadOpen3");
const QString sharePageKey = QStringLiteral("SharePage");
const char childOption[] = "--child";
// Marks a window once shown; an address may come back for a new window, a property does not.
const char shownProperty[] = "benchShownBefore";

const QStringList scenarios = { QStringLiteral("built"), QStringLiteral("pooled"),
    QStringLiteral("burst"), QStringLiteral("memory"), QStringLiteral("statistics") };

double epochMs()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count())
        / 1000.0;
}

// Runs the event loop until the test holds or the time is up.
bool waitUntil(const std::function<bool()> &done, int limitMs, int everyMs = pollMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(everyMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > limitMs)
            loop.quit();
    });
    tick.start();
    loop.exec();
    return done();
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Open
{
    double ms = -1;
    bool pooled = false;
    // A pooled dialog that was shown before.
    bool reshown = false;
    // When each step of the open was first seen, ms after the open began (OpenTrace).
    QJsonObject steps;
};

// Where the time of one open goes: the first show, expose, resize and paint of each class of
// window and widget after the open began, and how often each came, seen by an event filter
// on the whole application.
class OpenTrace : public QObject
{
public:
    explicit OpenTrace(double startMs);
    ~OpenTrace() override;

    // An event delivery that kept the GUI thread busy this long.
    void took(const QString &delivery, double ms)
    {
        const QString key = QStringLiteral("took ") + delivery;
        busyMs.insert(key, busyMs.value(key).toDouble() + ms);
    }

    void mark(const QString &step, double atMs = -1) { note(step, atMs); }

    QJsonObject steps() const
    {
        QJsonObject out = firstMs;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            out.insert(it.key() + QStringLiteral(" count"), it.value());
        for (auto it = busyMs.begin(); it != busyMs.end(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        static const QHash<int, QString> kinds = { { QEvent::Show, QStringLiteral("show") },
            { QEvent::Expose, QStringLiteral("expose") },
            { QEvent::Resize, QStringLiteral("resize") }, { QEvent::Move, QStringLiteral("move") },
            { QEvent::Paint, QStringLiteral("paint") },
            { QEvent::UpdateRequest, QStringLiteral("update") },
            { QEvent::LayoutRequest, QStringLiteral("layout") } };
        const QString kind = kinds.value(int(event->type()));
        if (kind.isEmpty())
            return false;
        QString name = QString::fromLatin1(watched->metaObject()->className());
        // A widget's native window is named after it.
        if (watched->isWindowType())
            name = watched->objectName().isEmpty() ? name : watched->objectName();
        note(QStringLiteral("%1 %2").arg(kind, name));
        return false;
    }

private:
    void note(const QString &step, double atMs = -1)
    {
        if (!firstMs.contains(step))
            firstMs.insert(step, (atMs >= 0 ? atMs : epochMs()) - startMs);
        counts.insert(step, counts.value(step).toInt() + 1);
    }

    double startMs = 0;
    QJsonObject firstMs;
    QJsonObject counts;
    QJsonObject busyMs;
};

QString eventName(QEvent::Type type)
{
    const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return name ? QString::fromLatin1(name) : QString::number(int(type));
}

// Times every event the GUI thread delivers while an open is traced: what kept it busy.
class BenchApplication : public KCoreApplication
{
public:
    using KCoreApplication::KCoreApplication;

    static BenchApplication *instance() { return static_cast<BenchApplication *>(qApp); }

    void traceInto(OpenTrace *trace) { tracing = trace; }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!tracing || depth > 0)
            return KCoreApplication::notify(receiver, event);
        const QEvent::Type type = event->type();
        QString name = QString::fromLatin1(receiver->metaObject()->className());
        // A widget's native window is named after the widget, so each window's cost shows apart.
        if (receiver->isWindowType() && !receiver->objectName().isEmpty())
            name = receiver->objectName();
        QElapsedTimer clock;
        clock.start();
        ++depth;
        const bool result = KCoreApplication::notify(receiver, event);
        --depth;
        const double tookMs = double(clock.nsecsElapsed()) / 1e6;
        if (tracing && tookMs >= busyEventMs)
            tracing->took(QStringLiteral("%1 %2").arg(eventName(type), name), tookMs);
        return result;
    }

private:
    OpenTrace *tracing = nullptr;
    int depth = 0;
};

OpenTrace::OpenTrace(double startMs)
    : startMs(startMs)
{
    qApp->installEventFilter(this);
    BenchApplication::instance()->traceInto(this);
}

OpenTrace::~OpenTrace()
{
    BenchApplication::instance()->traceInto(nullptr);
    qApp->removeEventFilter(this);
}

// The median of each step over the opens that saw it.
QJsonObject stepMedians(const std::vector<QJsonObject> &opens)
{
    QMap<QString, std::vector<double>> values;
    for (const QJsonObject &steps : opens) {
        for (auto it = steps.begin(); it != steps.end(); ++it)
            values[it.key()].push_back(it.value().toDouble());
    }
    QJsonObject out;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.insert(it.key(), benchstats::median(it.value()));
    return out;
}

// Asked again and again until it gives a number: once the document is complete and has the
// bridge, it makes one call and notes when the answer came (ms since the epoch). The token
// tells one open from the last one in a page that stays loaded.
QString probeScript(int token)
{
    return QStringLiteral(
        "(function (token) {"
        " if (window.__benchToken !== token) { window.__benchToken = token;"
        "  window.__benchAnswer = undefined; window.__benchAsked = false;"
        "  window.__benchFirstRun = performance.timeOrigin + performance.now(); }"
        " var api = window.clientAPI;"
        " if (!window.__benchAsked && document.readyState === 'complete' && api && api.call) {"
        "  window.__benchAsked = true;"
        "  api.call('getCurrentSys').then(function () {"
        "   window.__benchAnswer = performance.timeOrigin + performance.now(); },"
        "   function () { window.__benchAnswer = 'refused'; }); }"
        " return window.__benchAnswer; })(%1)")
        .arg(token);
}

// Runs the script in the page until its result passes the test; the last result.
QVariant pollPage(QWebEnginePage *page, const QString &script,
    const std::function<bool(const QVariant &)> &done, int limitMs, int everyMs = pollMs)
{
    QPointer<QWebEnginePage> guard(page);
    QVariant last;
    bool asking = false;
    bool finished = false;
    waitUntil(
        [&] {
            if (finished || !guard)
                return true;
            if (!asking) {
                asking = true;
                guard->runJavaScript(script, [&](const QVariant &value) {
                    asking = false;
                    last = value;
                    finished = done(value);
                });
            }
            return false;
        },
        limitMs, everyMs);
    // An answer still on its way must not land in this frame after it returned.
    waitUntil([&] { return !asking || !guard; }, closeLimitMs);
    return last;
}

std::optional<double> answerStamp(QWebEnginePage *page, int token, OpenTrace *trace = nullptr)
{
    const QVariant value = pollPage(
        page, probeScript(token),
        [](const QVariant &answer) {
            return answer.type() == QVariant::Double || answer.type() == QVariant::String;
        },
        openLimitMs);
    if (value.type() != QVariant::Double)
        return std::nullopt;
    if (trace) {
        trace->mark(QStringLiteral("page answered"), value.toDouble());
        // When the page first ran the probe: how long its renderer was busy after the show.
        const QVariant firstRun = pollPage(
            page, QStringLiteral("window.__benchFirstRun"),
            [](const QVariant &answer) { return answer.type() == QVariant::Double; }, closeLimitMs);
        if (firstRun.type() == QVariant::Double)
            trace->mark(QStringLiteral("page ran the probe"), firstRun.toDouble());
    }
    return value.toDouble();
}

// The time of each of a run of bridge calls, one after the other, as the page measures them.
std::vector<double> bridgeCallTimes(QWebEnginePage *page)
{
    page->runJavaScript(
        QStringLiteral("(function (count) { window.__benchCalls = undefined; var times = [];"
                       " function one() { var start = performance.now();"
                       "  window.clientAPI.call('getCurrentSys').then(function () {"
                       "   times.push(performance.now() - start);"
                       "   if (times.length < count) one(); else window.__benchCalls = times; }); }"
                       " one(); })(%1)")
            .arg(bridgeCalls));
    const QVariant value = pollPage(
        page, QStringLiteral("window.__benchCalls"),
        [](const QVariant &answer) { return answer.type() == QVariant::List; }, openLimitMs,
        callsPollMs);
    std::vector<double> times;
    for (const QVariant &time : value.toList())
        times.push_back(time.toDouble());
    return times;
}

QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A "Name: value kB" field of a /proc file.
qint64 procKb(qint64 pid, const char *name, const QByteArray &field)
{
    for (const QByteArray &line : procFile(pid, name).split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Proportional set size: pages shared between the processes are counted once overall.
qint64 pssKb(qint64 pid)
{
    return procKb(pid, "smaps_rollup", "Pss:");
}

qint64 parentOf(qint64 pid)
{
    const QByteArray text = procFile(pid, "stat");
    if (text.isEmpty())
        return -1;
    // The command name may hold spaces; the fields after its closing parenthesis do not.
    return text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

// This process and its descendants (the engine's processes), without the cloud process's tree.
qint64 treePssKb(qint64 excludedPid)
{
    const qint64 self = QCoreApplication::applicationPid();
    qint64 total = pssKb(self);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == self)
            continue;
        for (qint64 up = pid; up > 1; up = parentOf(up)) {
            if (up == excludedPid)
                break;
            if (parentOf(up) == self) {
                total += pssKb(pid);
                break;
            }
        }
    }
    return total;
}

QJsonArray toJson(const std::vector<double> &values)
{
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

std::vector<double> fromJson(const QJsonValue &value)
{
    std::vector<double> values;
    for (const QJsonValue &item : value.toArray())
        values.push_back(item.toDouble());
    return values;
}

class CloudService : public KCloudSvrProxy
{
public:
    void onNuboEvent(const QString &, const QVariantMap &) override { }
};

// Goes to the log file, beside the add-on's own lines.
void logOpen(const char *side, const Open &open, const char *problem)
{
    std::fprintf(stderr, "bench_shareopen: %s open %.1f ms%s%s %s\n", side, open.ms,
        open.pooled ? " pooled" : " built", open.reshown ? " again" : "", problem);
}

// What a scenario asks of each side.
class OpenSide
{
public:
    virtual ~OpenSide() = default;
    // Up, with the engine warm after one open that is not counted.
    virtual bool start() = 0;
    // Opens take a pooled dialog when one is ready; a pool of 0 builds each one on the call.
    virtual void usePool(int size) = 0;
    // Adds dialogs to the pool and waits until each one's page reported its preload.
    virtual bool preload(int count) = 0;
    virtual bool waitForReadyDialog() = 0;
    // One open as a host asks for it, closed again once its page had the answer.
    virtual Open open() = 0;
    // The bridge calls timed in the page of one more open.
    virtual std::vector<double> bridgeCallsOfAnOpen() = 0;
    // Proportional set size of this process and the engine's.
    virtual qint64 memoryKb() = 0;
};

// The add-on's side: the export calls of a host window, against a nubo-sim of its own.
class MarloSide : public OpenSide
{
public:
    bool start() override
    {
        qputenv("MARLO_WEB_BACKEND", "webengine");
        const QString binDir = QCoreApplication::applicationDirPath();
        if (qEnvironmentVariableIsEmpty("MARLO_BIN_DIR"))
            qputenv("MARLO_BIN_DIR", binDir.toUtf8());
        app()->setDomainMgr(&domains);
        app()->setAccountSDK(&cloudService);
        sim.setProcessChannelMode(QProcess::ForwardedChannels);
        sim.start(QDir(binDir).filePath(QStringLiteral("nubo-sim")), QStringList());
        if (!sim.waitForStarted(simStartLimitMs))
            return false;
        if (!waitUntil(
                [] { return QFile::exists(win::hostHomeFile(QStringLiteral("nubo-sim.pid"))); },
                simStartLimitMs))
            return false;
        host.setWindowTitle(QStringLiteral("bench_shareopen"));
        host.resize(hostWindowSize);
        host.show();
        // The first open signs the sample user in and warms the engine; it is not counted.
        hux::product::setFuncSwitchForTest(preloadSwitch, false);
        return open().ms >= 0;
    }

    ~MarloSide() override
    {
        sim.kill();
        sim.waitForFinished(closeLimitMs);
    }

    QWidget *hostWindow() { return &host; }

    void usePool(int size) override
    {
        hux::KOrvixCloudSettings store;
        store.beginGroup(QStringLiteral("marlo"));
        store.setValue(QStringLiteral("preloadDlgMaxNum"), size);
        store.sync();
        hux::product::setFuncSwitchForTest(preloadSwitch, size > 0);
    }

    bool preload(int count) override
    {
        for (int i = 0; i < count; ++i)
            createPreloadShareDlg(&host);
        // Ready, and done with the off-screen show that readiness starts, as the bare views
        // are: a user seldom asks within that moment.
        return waitUntil(
            [this] {
                bool all = true;
                for (QWidget *widget : QApplication::topLevelWidgets()) {
                    auto *dialog = qobject_cast<KPreloadFileShareDlg *>(widget);
                    if (!dialog || (dialog->isVisible() && !dialog->isShownOffScreen())
                        || dialog->property(shownProperty).toBool())
                        continue;
                    if (dialog->isShownOffScreen()) {
                        preShown.insert(dialog);
                        all = false;
                        continue;
                    }
                    dialog->initWebViewContainer();
                    dialog->setupBridge();
                    all = dialog->reloadIfNeeded() && preShown.contains(dialog) && all;
                }
                return all;
            },
            preloadLimitMs);
    }

    bool waitForReadyDialog() override
    {
        KPreloadFileShareDlgMgr *pool = KPreloadFileShareDlgMgr::instance();
        return pool && waitUntil([pool] { return pool->hasReadyDlg(); }, readyAgainLimitMs);
    }

    Open open() override { return openKeeping(nullptr); }

    std::vector<double> bridgeCallsOfAnOpen() override
    {
        QPointer<KShareCommonDlg> kept;
        std::vector<double> calls;
        if (openKeeping(&kept).ms >= 0 && kept)
            calls = bridgeCallTimes(pageOf(kept));
        close(kept);
        return calls;
    }

    qint64 memoryKb() override { return treePssKb(sim.processId()); }

    // What the last dialog built on the call loaded, and its size.
    QUrl builtUrl;
    QSize builtSize;

private:
    // One export call, timed until the shown page has the answer to the probe; the dialog is
    // left open only when asked.
    Open openKeeping(QPointer<KShareCommonDlg> *keep)
    {
        Open result;
        const int token = ++lastToken;
        const double startMs = epochMs();
        OpenTrace trace(startMs);
        showFileSharingDlg(&host, QStringLiteral("f100"), QStringLiteral("report.docx"), QString(),
            QStringLiteral("notepad"), 99, 0, false, 0, QString());
        trace.mark(QStringLiteral("call returned"));
        QPointer<KShareCommonDlg> shown;
        waitUntil(
            [&] {
                shown = visibleDialog();
                return shown != nullptr;
            },
            openLimitMs);
        trace.mark(QStringLiteral("dialog visible"));
        QWebEnginePage *page = shown ? pageOf(shown) : nullptr;
        const std::optional<double> stamp = page ? answerStamp(page, token, &trace) : std::nullopt;
        result.steps = trace.steps();
        if (stamp && shown) {
            result.ms = *stamp - startMs;
            result.pooled = qobject_cast<KPreloadFileShareDlg *>(shown.data()) != nullptr;
            result.reshown = result.pooled && shown->property(shownProperty).toBool();
            shown->setProperty(shownProperty, true);
            if (!result.pooled) {
                builtUrl = page->url();
                builtSize = shown->size();
            }
        }
        logOpen("marlo", result, shown.isNull() ? "no dialog shown" : (page ? "" : "no page"));
        if (keep && shown)
            *keep = shown;
        else
            close(shown);
        return result;
    }

    void close(QPointer<KShareCommonDlg> dialog)
    {
        if (!dialog)
            return;
        dialog->close();
        waitUntil([&] { return !dialog || !dialog->isVisible(); }, closeLimitMs);
        settle(afterCloseMs);
    }

    static QWebEnginePage *pageOf(KShareCommonDlg *dialog)
    {
        KxWebViewContainer *container = dialog->webViewContainer();
        auto *view = container
            ? qobject_cast<QWebEngineView *>(container->getWebView()->contentWidget())
            : nullptr;
        return view ? view->page() : nullptr;
    }

    static KCoreApplication *app() { return static_cast<KCoreApplication *>(qApp); }

    // Shown for the user: visible and not see-through.
    static KShareCommonDlg *visibleDialog()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<KShareCommonDlg *>(widget);
            if (dialog && dialog->isVisible() && dialog->windowOpacity() > 0.0)
                return dialog;
        }
        return nullptr;
    }

    // The pooled dialogs seen in their off-screen show.
    QSet<QObject *> preShown;
    KDomainMgr domains;
    CloudService cloudService;
    QProcess sim;
    QWidget host;
    int lastToken = 0;
};

// The bare view's side: the same page files, built, pooled and shown by hand.
class BaselineSide : public OpenSide
{
public:
    // preShow: each pooled view is shown once off-screen when its page reported its preload,
    // as the add-on does with its pooled dialogs.
    BaselineSide(const QUrl &builtUrl, const QSize &size, bool preShow)
        : builtUrl(builtUrl)
        , preloadUrl(pageAddress(sharePageUrl(SharePagePreload)))
        , size(size)
        , preShow(preShow)
    { }

    ~BaselineSide() override { qDeleteAll(pool); }

    bool start() override { return openBuilt().ms >= 0; }

    // The views are made by preload(); a shown one is ready again at once.
    void usePool(int) override { }

    bool preload(int count) override
    {
        QList<BareShareView *> added;
        for (int i = 0; i < count; ++i)
            added.append(new BareShareView(preloadUrl, size));
        pool.append(added);
        QSet<BareShareView *> preShown;
        return waitUntil(
            [&] {
                bool all = true;
                for (BareShareView *view : qAsConst(added)) {
                    if (!isReady(view)) {
                        all = false;
                    } else if (preShow && !preShown.contains(view)) {
                        preShown.insert(view);
                        view->showOffScreen();
                    }
                    all = all && !view->isShownOffScreen();
                }
                return all && (!preShow || preShown.size() == added.size());
            },
            preloadLimitMs);
    }

    bool waitForReadyDialog() override
    {
        return waitUntil(
            [this] { return std::any_of(pool.cbegin(), pool.cend(), &BaselineSide::isReady); },
            readyAgainLimitMs);
    }

    std::vector<double> bridgeCallsOfAnOpen() override
    {
        std::vector<double> calls;
        openBuilt(&calls);
        return calls;
    }

    qint64 memoryKb() override { return treePssKb(-1); }

    // Shows the first ready view of the queue, or one built on the call when none is; a shown
    // view goes back to the end of the queue, as the add-on's pool does it.
    Open open() override
    {
        BareShareView *view = nullptr;
        for (BareShareView *candidate : qAsConst(pool)) {
            if (isReady(candidate)) {
                view = candidate;
                break;
            }
        }
        if (!view)
            return openBuilt();
        pool.removeOne(view);
        Open result;
        const double startMs = epochMs();
        OpenTrace trace(startMs);
        view->show();
        trace.mark(QStringLiteral("call returned"));
        const std::optional<double> stamp = answerStamp(view->page(), ++lastToken, &trace);
        result.steps = trace.steps();
        if (stamp) {
            result.ms = *stamp - startMs;
            result.pooled = true;
            result.reshown = view->property(shownProperty).toBool();
        }
        logOpen("baseline", result, "");
        view->setProperty(shownProperty, true);
        view->hide();
        pool.append(view);
        settle(afterCloseMs);
        return result;
    }

private:
    Open openBuilt(std::vector<double> *bridgeTimes = nullptr)
    {
        Open result;
        const double startMs = epochMs();
        auto *view = new BareShareView(builtUrl, size);
        view->show();
        if (const std::optional<double> stamp = answerStamp(view->page(), ++lastToken))
            result.ms = *stamp - startMs;
        if (bridgeTimes && result.ms >= 0)
            *bridgeTimes = bridgeCallTimes(view->page());
        logOpen("baseline", result, "");
        view->hide();
        delete view;
        settle(afterCloseMs);
        return result;
    }

    static bool isReady(BareShareView *view)
    {
        return view->isLoaded() && view->bridge()->preloadReported();
    }

    QUrl builtUrl;
    QUrl preloadUrl;
    QSize size;
    QList<BareShareView *> pool;
    bool preShow = false;
    int lastToken = 0;
};

struct ChildOptions
{
    QString scenario;
    QString side;
    int opens = defaultOpens;
    double statisticsMib = 0;
    QUrl builtUrl;
    QSize size = fallbackDialogSize;
    // The baseline's pooled views are pre-shown.
    bool preShow = false;
};

// A statistics file of about the size asked for: one page key with days going back years,
// most of them past the bound of days kept.
bool writeStatisticsFile(const QString &dataDir, double mib)
{
    const KPreloadStatisticFile file(dataDir);
    if (!file.ensureFolder())
        return false;
    PreloadStatisticCfg record;
    record.commonInfo.maxStatisticDays = KPreloadStatisticFile::defaultMaxStatisticDays;
    record.commonInfo.maxPreLoadDelay = KPreloadStatisticFile::defaultMaxPreLoadDelay;
    record.commonInfo.minPreLoadDelay = KPreloadStatisticFile::defaultMinPreLoadDelay;
    PageLoadCollectInfo entry;
    entry.pageTypeKey = sharePageKey;
    DailyPageLoadInfo day;
    for (int i = 0; i < statisticsSamplesPerDay; ++i) {
        day.processStartLoadPageCollection.append(3000 + 17 * i);
        day.pageLoadIntervalCollection.append(400 + 13 * i);
    }
    const QDate today = QDate::currentDate();
    record.PageLoadInfoCollection = { entry };
    const qint64 emptyBytes = KPreloadStatisticFile::fileText(record).size();
    day.statisticDate = today.toString(QStringLiteral("yyyy-MM-dd"));
    record.PageLoadInfoCollection[0].dailyPageLoadInfoCollection = { day };
    const qint64 dayBytes = KPreloadStatisticFile::fileText(record).size() - emptyBytes;
    const qint64 wantedBytes = qint64(mib * 1024 * 1024);
    entry.dailyPageLoadInfoCollection.clear();
    for (qint64 size = emptyBytes; size < wantedBytes; size += dayBytes) {
        day.statisticDate = today.addDays(-entry.dailyPageLoadInfoCollection.size())
                                .toString(QStringLiteral("yyyy-MM-dd"));
        entry.dailyPageLoadInfoCollection.append(day);
    }
    record.PageLoadInfoCollection = { entry };
    return file.write(record);
}

qint64 statusKb(const QByteArray &field)
{
    return procKb(QCoreApplication::applicationPid(), "status", field);
}

// Starts the peak resident size afresh from the current one.
void resetPeakRss()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// The least of a few readings: a helper process of the engine that comes and goes is not a
// dialog's, nor are free heap pages the host has not handed back yet.
// hostKb, when given, gets the least PSS of this process alone.
double settledMemoryKb(OpenSide &side, double *hostKb = nullptr)
{
    settle(settleBeforePssMs);
    malloc_trim(0);
    double least = double(side.memoryKb());
    double leastHost = double(pssKb(QCoreApplication::applicationPid()));
    for (int i = 1; i < pssReadings; ++i) {
        settle(pssReadingGapMs);
        least = std::min(least, double(side.memoryKb()));
        leastHost = std::min(leastHost, double(pssKb(QCoreApplication::applicationPid())));
    }
    if (hostKb)
        *hostKb = leastHost;
    return least;
}

// N opens 300 ms apart (or as soon as the last one ended); how many came from the pool.
QJsonObject openInSuccession(OpenSide &side, int opens)
{
    std::vector<double> burst;
    int fromPool = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < opens; ++i) {
        const qint64 dueMs = qint64(i) * burstSpacingMs;
        if (clock.elapsed() < dueMs)
            settle(int(dueMs - clock.elapsed()));
        const Open open = side.open();
        if (open.ms >= 0)
            burst.push_back(open.ms);
        fromPool += open.pooled ? 1 : 0;
    }
    return { { QStringLiteral("burst_ms"), toJson(burst) },
        { QStringLiteral("burst_from_pool"), fromPool } };
}

QJsonObject runOpens(OpenSide &side, const ChildOptions &options)
{
    QJsonObject out;
    if (options.scenario == QLatin1String("built")) {
        side.usePool(0);
        std::vector<double> built;
        int failed = 0;
        for (int i = 0; i < options.opens; ++i) {
            const Open open = side.open();
            if (open.ms >= 0 && !open.pooled)
                built.push_back(open.ms);
            else
                ++failed;
        }
        out.insert(QStringLiteral("built_ms"), toJson(built));
        out.insert(QStringLiteral("built_failed"), failed);
        out.insert(QStringLiteral("bridge_call_ms"), toJson(side.bridgeCallsOfAnOpen()));
    } else if (options.scenario == QLatin1String("pooled")) {
        side.usePool(options.opens);
        if (!side.preload(options.opens))
            out.insert(QStringLiteral("error"), QStringLiteral("the pool never got ready"));
        std::vector<double> firstUse;
        std::vector<double> reshow;
        std::vector<double> readyAgain;
        std::vector<QJsonObject> firstUseSteps;
        std::vector<QJsonObject> reshowSteps;
        int failed = 0;
        for (int i = 0; i < options.opens; ++i) {
            const Open open = side.open();
            if (open.ms >= 0 && open.pooled && !open.reshown) {
                firstUse.push_back(open.ms);
                firstUseSteps.push_back(open.steps);
            } else {
                ++failed;
            }
        }
        for (int i = 0; i < options.opens; ++i) {
            QElapsedTimer waited;
            waited.start();
            if (!side.waitForReadyDialog()) {
                ++failed;
                continue;
            }
            readyAgain.push_back(double(waited.elapsed()));
            const Open open = side.open();
            if (open.ms >= 0 && open.reshown) {
                reshow.push_back(open.ms);
                reshowSteps.push_back(open.steps);
            } else {
                ++failed;
            }
        }
        out.insert(QStringLiteral("first_use_steps_ms"), stepMedians(firstUseSteps));
        out.insert(QStringLiteral("reshow_steps_ms"), stepMedians(reshowSteps));
        out.insert(QStringLiteral("first_use_ms"), toJson(firstUse));
        out.insert(QStringLiteral("reshow_ms"), toJson(reshow));
        out.insert(QStringLiteral("ready_again_ms"), toJson(readyAgain));
        out.insert(QStringLiteral("pooled_failed"), failed);
    } else if (options.scenario == QLatin1String("burst")) {
        side.usePool(burstPoolSize);
        if (!side.preload(burstPoolSize))
            out.insert(QStringLiteral("error"), QStringLiteral("the pool never got ready"));
        const QJsonObject burst = openInSuccession(side, options.opens);
        for (auto it = burst.begin(); it != burst.end(); ++it)
            out.insert(it.key(), it.value());
    } else if (options.scenario == QLatin1String("memory")) {
        side.usePool(memoryDialogs);
        std::vector<double> pss;
        std::vector<double> hostPss(1);
        pss.push_back(settledMemoryKb(side, &hostPss.back()));
        for (int i = 0; i < memoryDialogs; ++i) {
            if (!side.preload(1)) {
                out.insert(QStringLiteral("error"), QStringLiteral("a dialog never got ready"));
                break;
            }
            hostPss.push_back(0);
            pss.push_back(settledMemoryKb(side, &hostPss.back()));
        }
        out.insert(QStringLiteral("pss_kib"), toJson(pss));
        out.insert(QStringLiteral("host_pss_kib"), toJson(hostPss));
    }
    return out;
}

// The first preload of a run, with the statistics file of the host home's user in place.
QJsonObject runStatistics(MarloSide &marlo, const ChildOptions &options)
{
    QJsonObject out;
    KNuboIpcLoginCache login;
    CloudService reader;
    reader.getUserLoginInfo(login);
    if (options.statisticsMib > 0
        && !writeStatisticsFile(login.cloudRootFolder, options.statisticsMib))
        out.insert(QStringLiteral("error"), QStringLiteral("cannot write the statistics file"));
    out.insert(QStringLiteral("file_bytes"),
        QFileInfo(KPreloadStatisticFile::filePathIn(login.cloudRootFolder)).size());
    marlo.usePool(1);
    settle(settleBeforePssMs);
    // Free heap pages go back first, so that the peak shows what the read itself takes.
    malloc_trim(0);
    resetPeakRss();
    const qint64 rssBefore = statusKb("VmRSS:");
    const qint64 pssBefore = pssKb(QCoreApplication::applicationPid());
    // The longest time between two ticks is the longest the GUI thread did not get back
    // to its event loop.
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(statisticsTickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGapNs = qMax(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    sinceTick.start();
    tick.start();
    createPreloadShareDlg(marlo.hostWindow());
    settle(statisticsWindowMs);
    tick.stop();
    out.insert(QStringLiteral("stall_ms"), double(longestGapNs) / 1e6);
    out.insert(QStringLiteral("pss_added_kib"),
        double(pssKb(QCoreApplication::applicationPid()) - pssBefore));
    out.insert(QStringLiteral("peak_rss_added_kib"), double(statusKb("VmHWM:") - rssBefore));
    return out;
}

QJsonObject runChildScenario(const ChildOptions &options)
{
    if (options.side == QLatin1String("baseline")) {
        const QUrl preloadUrl = pageAddress(sharePageUrl(SharePagePreload));
        BaselineSide bare(options.builtUrl.isEmpty() ? preloadUrl : options.builtUrl, options.size,
            options.preShow);
        if (!bare.start())
            return { { QStringLiteral("error"), QStringLiteral("the bare page never answered") } };
        return runOpens(bare, options);
    }
    MarloSide marlo;
    if (!marlo.start())
        return { { QStringLiteral("error"), QStringLiteral("the share dialog never answered") } };
    QJsonObject out = options.scenario == QLatin1String("statistics")
        ? runStatistics(marlo, options)
        : runOpens(marlo, options);
    out.insert(QStringLiteral("page_url"), marlo.builtUrl.toString());
    out.insert(QStringLiteral("dialog_size"),
        QJsonArray { marlo.builtSize.width(), marlo.builtSize.height() });
    return out;
}

int runChild(int argc, char **argv)
{
    ChildOptions options;
    QString jsonPath;
    for (int i = 2; i + 1 < argc; i += 2) {
        const QString name = QString::fromLocal8Bit(argv[i]);

        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (name == QLatin1String("--scenario"))
            options.scenario = value;
        else if (name == QLatin1String("--side"))
            options.side = value;
        else if (name == QLatin1String("--opens"))
            options.opens = value.toInt();
        else if (name == QLatin1String("--statistics-mib"))
            options.statisticsMib = value.toDouble();
        else if (name == QLatin1String("--url"))
            options.builtUrl = QUrl(value);
        else if (name == QLatin1String("--size"))
            options.size = QSize(value.section(QLatin1Char('x'), 0, 0).toInt(),
                value.section(QLatin1Char('x'), 1, 1).toInt());
        else if (name == QLatin1String("--out"))
            jsonPath = value;
        else if (name == QLatin1String("--preshow"))
            options.preShow = value == QLatin1String("1");
    }
    // No network use by the engine itself, no GPU under a virtual display.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
        "--disable-gpu --disable-background-networking --disable-component-update "
            + qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    // The engine's sandbox cannot run as root; only then is it turned off.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    int qtArgc = 1;
    BenchApplication app(qtArgc, argv);
    const QJsonObject out = runChildScenario(options);
    QFile file(jsonPath);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QJsonDocument(out).toJson());
    return out.contains(QStringLiteral("error")) ? 2 : 0;
}

struct ParentOptions
{
    int opens = defaultOpens;
    double statisticsMib = defaultStatisticsMib;
    QString jsonPath;
    QString logPath = QStringLiteral("bench_shareopen.log");
    QStringList only = scenarios;
};

const char usage[]
    = "usage: bench_shareopen [--opens N] [--json FILE] [--log FILE] [--only LIST]\n"
      "                       [--statistics-mib M]\n"
      "  --opens N           opens per row (default 10), also the size of the first-use pool\n"
      "  --json FILE         writes the figures there\n"
      "  --log FILE          where the log lines go (default bench_shareopen.log)\n"
      "  --only LIST         comma-separated scenarios: built,pooled,burst,memory,statistics\n"
      "  --statistics-mib M  size of the preload statistics file (default 5)\n"
      "Run it under a display (xvfb-run).\n";

// Ends a nubo-sim that a child left behind in its host home.
void endLeftoverSim(const QString &home)
{
    QFile pidFile(QDir(home).filePath(QStringLiteral("nubo-sim.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
}

QJsonObject runScenario(const ParentOptions &options, const QString &scenario, const QString &side,
    const QStringList &extra)
{
    QTemporaryDir home;
    const QString outPath = QDir(home.path()).filePath(QStringLiteral("child.json"));
    std::fprintf(stdout, "%s, %s...\n", qPrintable(scenario), qPrintable(side));
    std::fflush(stdout);
    QFile log(options.logPath);
    if (log.open(QIODevice::Append))
        log.write(QStringLiteral("==== %1, %2\n").arg(scenario, side).toUtf8());
    log.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MARLO_HOST_HOME"), home.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setStandardOutputFile(options.logPath, QIODevice::Append);
    child.start(QCoreApplication::applicationFilePath(),
        QStringList { QString::fromLatin1(childOption), QStringLiteral("--scenario"), scenario,
            QStringLiteral("--side"), side, QStringLiteral("--opens"),
            QString::number(options.opens), QStringLiteral("--out"), outPath }
            + extra);
    if (!child.waitForFinished(childLimitMs))
        child.kill();
    child.waitForFinished(closeLimitMs);
    endLeftoverSim(home.path());
    QFile file(outPath);
    if (!file.open(QIODevice::ReadOnly))
        return { { QStringLiteral("error"), QStringLiteral("the child wrote nothing") } };
    const QJsonObject out = QJsonDocument::fromJson(file.readAll()).object();
    if (out.contains(QStringLiteral("error")))
        std::fprintf(stdout, "  %s\n", qPrintable(out.value(QStringLiteral("error")).toString()));
    return out;
}

QString cell(const QJsonObject &summary)
{
    if (summary.value(QStringLiteral("count")).toInt() == 0)
        return QStringLiteral("%1").arg(QStringLiteral("-"), 15);
    return QStringLiteral("%1 %2")
        .arg(summary.value(QStringLiteral("median")).toDouble(), 7, 'f', 1)
        .arg(summary.value(QStringLiteral("p95")).toDouble(), 7, 'f', 1);
}

void printRow(const QString &name, const QJsonObject &row, const QString &note = QString())
{
    std::printf("%-30s %s  %s  %6.2f  %s\n", qPrintable(name),
        qPrintable(cell(row.value(QStringLiteral("marlo")).toObject())),
        qPrintable(cell(row.value(QStringLiteral("baseline")).toObject())),
        row.value(QStringLiteral("ratio")).toDouble(), qPrintable(note));
}

// Where the time of a first use and a re-show goes: the median time of each step after the
// open began, side by side (a count is how many times the step came in one open).
void printSteps(const QJsonObject &steps)
{
    const QStringList sides = { QStringLiteral("marlo"), QStringLiteral("baseline"),
        QStringLiteral("baseline_preshown") };
    for (const QString &open : { QStringLiteral("first_use"), QStringLiteral("reshow") }) {
        const QJsonObject bySide = steps.value(open).toObject();
        QMap<double, QStringList> lines;
        QMap<QString, QMultiMap<double, QString>> busy;
        for (const QString &side : sides) {
            const QJsonObject values = bySide.value(side).toObject();
            for (auto it = values.begin(); it != values.end(); ++it) {
                if (it.key().endsWith(QLatin1String(" count")))
                    continue;
                if (it.key().startsWith(QLatin1String("took "))) {
                    busy[side].insert(it.value().toDouble(), it.key());
                    continue;
                }
                const int count
                    = values.value(it.key() + QStringLiteral(" count")).toDouble() + 0.5;
                lines[it.value().toDouble()].append(QStringLiteral("%1 %2 %3 x%4")
                                                        .arg(it.value().toDouble(), 7, 'f', 1)
                                                        .arg(side, -17)
                                                        .arg(it.key(), -60)
                                                        .arg(count));
            }
        }
        std::printf("\nsteps of a %s (ms after the open began, median):\n",
            open == QLatin1String("reshow") ? "re-show" : "first use");
        for (const QStringList &texts : qAsConst(lines)) {
            for (const QString &text : texts)
                std::printf("  %s\n", qPrintable(text));
        }
        // The deliveries that kept the GUI thread busy longest (event type, receiver).
        for (auto side = busy.cbegin(); side != busy.cend(); ++side) {
            std::printf("  GUI thread busy, %s:", qPrintable(side.key()));
            int shown = 0;
            for (auto it = side.value().end(); it != side.value().begin() && shown < busiestShown;
                 ++shown) {
                --it;
                std::printf(" %s %.1f;", qPrintable(it.value().mid(5)), it.key());
            }
            std::printf("\n");
        }
    }
}

int runParent(int argc, char **argv)
{
    ParentOptions options;
    for (int i = 1; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (name == QLatin1String("--opens"))
            options.opens = value.toInt();
        else if (name == QLatin1String("--json"))
            options.jsonPath = value;
        else if (name == QLatin1String("--log"))
            options.logPath = value;
        else if (name == QLatin1String("--only"))
            options.only = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (name == QLatin1String("--statistics-mib"))
            options.statisticsMib = value.toDouble();
        else {
            std::fputs(usage, name == QLatin1String("--help") ? stdout : stderr);
            return name == QLatin1String("--help") ? 0 : 1;
        }
        ++i;
    }
    if (options.opens < 1) {
        std::fprintf(stderr, "bench_shareopen: --opens takes a number of at least 1\n");
        return 1;
    }
    for (const QString &scenario : qAsConst(options.only)) {
        if (!scenarios.contains(scenario)) {
            std::fprintf(stderr, "bench_shareopen: no scenario %s\n", qPrintable(scenario));
            return 1;
        }
    }
    QFile(options.logPath).remove();
    const QJsonObject before = benchstats::machine();
    QJsonObject figures;
    QJsonObject raw;
    const auto wants
        = [&](const char *scenario) { return options.only.contains(QLatin1String(scenario)); };
    const auto both = [&](const char *scenario, const QStringList &marloExtra,
                          bool withPreShown = false) {
        const QJsonObject marlo
            = runScenario(options, QLatin1String(scenario), QStringLiteral("marlo"), marloExtra);
        // The bare view loads what the add-on's dialog loaded, at the dialog's size.
        QStringList baselineExtra;
        const QJsonArray size = marlo.value(QStringLiteral("dialog_size")).toArray();
        if (!marlo.value(QStringLiteral("page_url")).toString().isEmpty())
            baselineExtra << QStringLiteral("--url")
                          << marlo.value(QStringLiteral("page_url")).toString();
        if (size.size() == 2 && size[0].toInt() > 0)
            baselineExtra << QStringLiteral("--size")
                          << QStringLiteral("%1x%2").arg(size[0].toInt()).arg(size[1].toInt());
        const QJsonObject baseline = runScenario(
            options, QLatin1String(scenario), QStringLiteral("baseline"), baselineExtra);
        QJsonObject sides { { QStringLiteral("marlo"), marlo },
            { QStringLiteral("baseline"), baseline } };
        // The bare views pre-shown as marlo's pooled dialogs are: the price and the gain of it.
        QJsonObject preShown;
        if (withPreShown) {
            preShown = runScenario(options, QLatin1String(scenario), QStringLiteral("baseline"),
                baselineExtra + QStringList { QStringLiteral("--preshow"), QStringLiteral("1") });
            sides.insert(QStringLiteral("baseline_preshown"), preShown);
        }
        raw.insert(QLatin1String(scenario), sides);
        return std::make_tuple(marlo, baseline, preShown);
    };
    const auto compare = [&](const QString &name, const QJsonObject &marlo,
                             const QJsonObject &baseline) {
        figures.insert(name,
            benchstats::sideBySide(fromJson(marlo.value(name)), fromJson(baseline.value(name))));
    };

    if (wants("built")) {
        const auto [marlo, baseline, unused] = both("built", {});
        compare(QStringLiteral("built_ms"), marlo, baseline);
        compare(QStringLiteral("bridge_call_ms"), marlo, baseline);
    }
    if (wants("pooled")) {
        const auto [marlo, baseline, preShown] = both("pooled", {}, true);
        compare(QStringLiteral("first_use_ms"), marlo, baseline);
        compare(QStringLiteral("reshow_ms"), marlo, baseline);
        const std::vector<double> preShownFirstUse
            = fromJson(preShown.value(QStringLiteral("first_use_ms")));
        QJsonObject firstUse = figures.value(QStringLiteral("first_use_ms")).toObject();
        firstUse.insert(QStringLiteral("baseline_preshown"), benchstats::summary(preShownFirstUse));
        firstUse.insert(QStringLiteral("ratio_preshown"),
            benchstats::ratio(benchstats::median(fromJson(marlo.value("first_use_ms"))),
                benchstats::median(preShownFirstUse)));
        figures.insert(QStringLiteral("first_use_ms"), firstUse);
        QJsonObject steps;
        for (const QString &open : { QStringLiteral("first_use"), QStringLiteral("reshow") }) {
            const QString key = open + QStringLiteral("_steps_ms");
            steps.insert(open,
                QJsonObject { { QStringLiteral("marlo"), marlo.value(key) },
                    { QStringLiteral("baseline"), baseline.value(key) },
                    { QStringLiteral("baseline_preshown"), preShown.value(key) } });
        }
        figures.insert(QStringLiteral("open_steps_ms"), steps);
        const std::vector<double> waits = fromJson(marlo.value(QStringLiteral("ready_again_ms")));
        QJsonObject waited = benchstats::summary(waits);
        waited.insert(QStringLiteral("longest"), benchstats::percentile(waits, 1.0));
        figures.insert(
            QStringLiteral("ready_again_ms"), QJsonObject { { QStringLiteral("marlo"), waited } });
    }
    if (wants("burst")) {
        const auto [marlo, baseline, unused] = both("burst", {});
        compare(QStringLiteral("burst_ms"), marlo, baseline);
        figures.insert(QStringLiteral("burst_from_pool"),
            QJsonObject { { QStringLiteral("opens"), options.opens },
                { QStringLiteral("pool"), burstPoolSize },
                { QStringLiteral("marlo"), marlo.value(QStringLiteral("burst_from_pool")) },
                { QStringLiteral("baseline"),
                    baseline.value(QStringLiteral("burst_from_pool")) } });
    }
    if (wants("memory")) {
        std::vector<double> dialogs;
        for (int i = 0; i <= memoryDialogs; ++i)
            dialogs.push_back(i);
        std::vector<double> marloSlopes;
        std::vector<double> baselineSlopes;
        std::vector<double> preShownSlopes;
        // The share of the host process alone: marlo, bare views, bare views pre-shown.
        std::vector<double> hostSlopes[3];
        QJsonArray runs;
        for (int run = 0; run < memoryRuns; ++run) {
            const auto [marlo, baseline, preShown] = both("memory", {}, true);
            const auto hostSlope = [&](const QJsonObject &side) {
                return benchstats::slope(
                           dialogs, fromJson(side.value(QStringLiteral("host_pss_kib"))))
                    / 1024;
            };
            hostSlopes[0].push_back(hostSlope(marlo));
            hostSlopes[1].push_back(hostSlope(baseline));
            hostSlopes[2].push_back(hostSlope(preShown));
            preShownSlopes.push_back(
                benchstats::slope(dialogs, fromJson(preShown.value(QStringLiteral("pss_kib"))))
                / 1024);
            marloSlopes.push_back(
                benchstats::slope(dialogs, fromJson(marlo.value(QStringLiteral("pss_kib"))))
                / 1024);
            baselineSlopes.push_back(
                benchstats::slope(dialogs, fromJson(baseline.value(QStringLiteral("pss_kib"))))
                / 1024);
            runs.append(raw.value(QStringLiteral("memory")));
        }
        raw.insert(QStringLiteral("memory"), runs);
        const double marloMib = benchstats::median(marloSlopes);
        const double baselineMib = benchstats::median(baselineSlopes);
        const double preShownMib = benchstats::median(preShownSlopes);
        figures.insert(QStringLiteral("memory_per_dialog_mib"),
            QJsonObject { { QStringLiteral("marlo"), marloMib },
                { QStringLiteral("baseline"), baselineMib },
                { QStringLiteral("ratio"), benchstats::ratio(marloMib, baselineMib) },
                { QStringLiteral("difference"), marloMib - baselineMib },
                { QStringLiteral("marlo_runs"), toJson(marloSlopes) },
                { QStringLiteral("baseline_runs"), toJson(baselineSlopes) },
                { QStringLiteral("baseline_preshown"), preShownMib },
                { QStringLiteral("baseline_preshown_runs"), toJson(preShownSlopes) },
                { QStringLiteral("host_process"),
                    QJsonObject { { QStringLiteral("marlo"), benchstats::median(hostSlopes[0]) },
                        { QStringLiteral("baseline"), benchstats::median(hostSlopes[1]) },
                        { QStringLiteral("baseline_preshown"),
                            benchstats::median(hostSlopes[2]) } } } });
    }
    if (wants("statistics")) {
        const QJsonObject withFile
            = runScenario(options, QStringLiteral("statistics"), QStringLiteral("marlo"),
                { QStringLiteral("--statistics-mib"), QString::number(options.statisticsMib) });
        const QJsonObject withoutFile = runScenario(options, QStringLiteral("statistics"),
            QStringLiteral("marlo"), { QStringLiteral("--statistics-mib"), QStringLiteral("0") });
        raw.insert(QStringLiteral("statistics"),
            QJsonObject { { QStringLiteral("with_file"), withFile },
                { QStringLiteral("without_file"), withoutFile } });
        const auto pair = [&](const QString &name, double scale) {
            return QJsonObject { { QStringLiteral("with_file"),
                                     withFile.value(name).toDouble() / scale },
                { QStringLiteral("without_file"), withoutFile.value(name).toDouble() / scale } };
        };
        figures.insert(QStringLiteral("statistics_file"),
            QJsonObject { { QStringLiteral("file_mib"),
                              withFile.value(QStringLiteral("file_bytes")).toDouble() / 1048576 },
                { QStringLiteral("stall_ms"), pair(QStringLiteral("stall_ms"), 1) },
                { QStringLiteral("pss_added_mib"), pair(QStringLiteral("pss_added_kib"), 1024) },
                { QStringLiteral("peak_rss_added_mib"),
                    pair(QStringLiteral("peak_rss_added_kib"), 1024) } });
    }
    const QJsonObject after = benchstats::machine();

    std::printf("\nshare dialog open: export call -> the shown page has the answer to a bridge "
                "call (ms)\n");
    std::printf("%-30s %15s  %15s  %6s\n", "", "marlo med p95", "bare med p95", "ratio");
    const auto row = [&](const char *key, const QString &name, const QString &note = QString()) {
        if (figures.contains(QLatin1String(key)))
            printRow(name, figures.value(QLatin1String(key)).toObject(), note);
    };
    row("built_ms", QStringLiteral("built on the call"));
    row("first_use_ms", QStringLiteral("first use of a pooled dialog"));
    if (figures.contains(QStringLiteral("first_use_ms"))) {
        // The same first use beside bare views pre-shown as marlo's pooled dialogs are.
        QJsonObject preShown = figures.value(QStringLiteral("first_use_ms")).toObject();
        preShown.insert(QStringLiteral("baseline"), preShown.value("baseline_preshown"));
        preShown.insert(QStringLiteral("ratio"), preShown.value("ratio_preshown"));
        printRow(QStringLiteral("  beside bare views pre-shown"), preShown);
    }
    const QJsonObject readyAgain = figures.value(QStringLiteral("ready_again_ms")).toObject();
    const double longestWaitMs = readyAgain.value(QStringLiteral("marlo"))
                                     .toObject()
                                     .value(QStringLiteral("longest"))
                                     .toDouble();
    row("reshow_ms", QStringLiteral("re-show"),
        QStringLiteral("(marlo waited up to %1 ms for a ready dialog)")
            .arg(longestWaitMs, 0, 'f', 0));
    const QJsonObject fromPool = figures.value(QStringLiteral("burst_from_pool")).toObject();
    row("burst_ms",
        QStringLiteral("%1 opens %2 ms apart, pool %3")
            .arg(options.opens)
            .arg(burstSpacingMs)
            .arg(burstPoolSize),
        QStringLiteral("(from the pool: marlo %1, bare %2)")
            .arg(fromPool.value(QStringLiteral("marlo")).toInt())
            .arg(fromPool.value(QStringLiteral("baseline")).toInt()));
    row("bridge_call_ms", QStringLiteral("a bridge call in the page"));
    if (figures.contains(QStringLiteral("memory_per_dialog_mib"))) {
        const QJsonObject memory
            = figures.value(QStringLiteral("memory_per_dialog_mib")).toObject();
        std::printf(
            "%-30s %15.1f  %15.1f  %6.2f  (MiB, median slope of PSS over 0..%d dialogs, %d runs)\n",
            "memory per preloaded dialog", memory.value(QStringLiteral("marlo")).toDouble(),
            memory.value(QStringLiteral("baseline")).toDouble(),
            memory.value(QStringLiteral("ratio")).toDouble(), memoryDialogs, memoryRuns);
        const double preShownMib = memory.value(QStringLiteral("baseline_preshown")).toDouble();
        std::printf("%-30s %15s  %15.1f  %6.2f\n", "  beside bare views pre-shown", "", preShownMib,
            benchstats::ratio(memory.value(QStringLiteral("marlo")).toDouble(), preShownMib));
    }
    if (figures.contains(QStringLiteral("open_steps_ms")))
        printSteps(figures.value(QStringLiteral("open_steps_ms")).toObject());
    if (figures.contains(QStringLiteral("statistics_file"))) {
        const QJsonObject statistics = figures.value(QStringLiteral("statistics_file")).toObject();
        const QJsonObject stall = statistics.value(QStringLiteral("stall_ms")).toObject();
        const QJsonObject added = statistics.value(QStringLiteral("pss_added_mib")).toObject();
        std::printf("first preload, %.1f MiB statistics file: longest GUI stall %.1f ms (%.1f ms "
                    "without the file), PSS added %.1f MiB (%.1f MiB without)\n",
            statistics.value(QStringLiteral("file_mib")).toDouble(),
            stall.value(QStringLiteral("with_file")).toDouble(),
            stall.value(QStringLiteral("without_file")).toDouble(),
            added.value(QStringLiteral("with_file")).toDouble(),
            added.value(QStringLiteral("without_file")).toDouble());
    }
    std::printf("%s\n", qPrintable(benchstats::machineLine(before, after)));
    std::printf("log lines: %s\n", qPrintable(options.logPath));

    if (!options.jsonPath.isEmpty()) {
        QJsonObject document = figures;
        document.insert(QStringLiteral("machine"), before);
        document.insert(QStringLiteral("loadavg_end"), after.value(QStringLiteral("loadavg")));
        document.insert(QStringLiteral("opens"), options.opens);
        document.insert(QStringLiteral("samples"), raw);
        QFile file(options.jsonPath);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(
                stderr, "bench_shareopen: cannot write %s\n", qPrintable(options.jsonPath));
            return 1;
        }
        file.write(QJsonDocument(document).toJson());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], childOption) == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    return runParent(argc, argv);
}
