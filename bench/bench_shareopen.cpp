// Time from the export call showFileSharingDlg until the shown share dialog's page has received
// the answer to a bridge call (a time stamp taken by the page), for a dialog built on the call
// and for a preloaded one, in one run against the stand-in cloud process and the real web
// engine; and the memory each preloaded dialog adds, as proportional set size (this process and
// the engine's helper processes together).
// Run under a display: xvfb-run -a build/bin/bench_shareopen [opens]
#include "core/marloexport.h"
#include "hux/huxproduct.h"
#include "ui/ksharecommondlg.h"
#include "webshare/knewfilesharedlg.h"
#include "webshare/kpreloadfilesharedlg.h"
#include "webshare/kpreloadfilesharedlgmgr.h"
#include "win/hosthome.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <unistd.h>
#include <vector>

MARLO_EXPORT int showFileSharingDlg(QWidget *parent, QString fileId, QString fileName,
    QString filePath, QString appName, qint64 fileSize, qint64 lastModifyTime,
    bool firstShowSetting, qint64 tabId, QString defaultSuffix);
MARLO_EXPORT void createPreloadShareDlg(QWidget *parent);

namespace {

const QString preloadSwitch = QStringLiteral("SharePagePreLoadOpen3");
// One bridge call; the page notes when its answer arrived, on the same clock as ours (ms since
// the epoch), or that the call was refused.
const QString probe
    = QStringLiteral("(function () { var api = window.clientAPI; window.__benchAnswer = undefined;"
                     " if (!api || !api.call) { window.__benchAnswer = 'no bridge'; return; }"
                     " api.call('getCurrentSys').then(function () {"
                     " window.__benchAnswer = performance.timeOrigin + performance.now(); },"
                     " function () { window.__benchAnswer = 'refused'; }); })();");
const int openLimitMs = 30000;

double epochMs()
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count())
        / 1000.0;
}

class CloudService : public KCloudSvrProxy
{
public:
    void onNuboEvent(const QString &, const QVariantMap &) override { }
};

void pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

template <typename Dialog> Dialog *visibleDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<Dialog *>(widget);
        if (dialog && dialog->isVisible() && dialog->windowOpacity() > 0.0)
            return dialog;
    }
    return nullptr;
}

QList<KPreloadFileShareDlg *> hiddenPreloadDialogs()
{
    QList<KPreloadFileShareDlg *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<KPreloadFileShareDlg *>(widget);
        if (dialog && !dialog->isVisible())
            found << dialog;
    }
    return found;
}

// Waits until the pool has a dialog whose page reported its preload, as a request would find it.
bool waitForReadyPreload(int timeoutMs)
{
    KPreloadFileShareDlgMgr *pool = KPreloadFileShareDlgMgr::instance();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (pool->hasReadyDlg())
            return true;
        pump(20);
    }
    return false;
}

// Prepares every queued dialog, not only the first, until each one's page is ready.
bool waitForAllPreloaded(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        bool all = true;
        for (KPreloadFileShareDlg *dialog : hiddenPreloadDialogs()) {
            dialog->initWebViewContainer();
            dialog->setupBridge();
            if (!dialog->reloadIfNeeded())
                all = false;
        }
        if (all)
            return true;
        pump(20);
    }
    return false;
}

// Proportional set size: pages shared between the processes are counted once overall.
qint64 pssKb(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The command name may hold spaces; the fields after its closing parenthesis do not.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(1).toLongLong();
}

// This process and its descendants, leaving out the cloud process and its own children.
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

struct Open
{
    double ms = -1;
    bool rightKind = false;
};

// What the page noted for the probe: a time stamp, "refused" or "no bridge"; invalid while it
// has noted nothing yet.
QVariant pageAnswer(KxWebViewContainer *container)
{
    auto *view = qobject_cast<QWebEngineView *>(container->getWebView()->contentWidget());
    if (!view)
        return QVariant();
    QVariant value;
    bool done = false;
    view->page()->runJavaScript(
        QStringLiteral("window.__benchAnswer"), [&value, &done](const QVariant &result) {
            value = result;
            done = true;
        });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < openLimitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return value;
}

// One export call, timed until the shown dialog's page has received the answer to a bridge
// call; only an accepted call counts. The dialog is closed again before returning.
template <typename Dialog> Open openOnce(QWidget *host)
{
    Open result;
    QElapsedTimer clock;
    clock.start();
    const double startMs = epochMs();
    showFileSharingDlg(host, QStringLiteral("f100"), QStringLiteral("report.docx"), QString(),
        QStringLiteral("notepad"), 99, 0, false, 0, QString());

    QPointer<KShareCommonDlg> shown;
    bool asked = false;
    QVariant noted;
    while (clock.elapsed() < openLimitMs && !noted.isValid()) {
        if (!shown) {
            shown = visibleDialog<KShareCommonDlg>();
            KxWebViewContainer *container = shown ? shown->webViewContainer() : nullptr;
            if (!container) {
                shown = nullptr;
            } else if (!container->isLoading()) {
                // A preloaded page is there already; a new one is asked once it has loaded.
                container->runJavaScript(probe);
                asked = true;
            } else {
                QObject::connect(container, &KxWebViewContainer::loadFinished, shown.data(),
                    [container, &asked](bool ok) {
                        if (ok && !asked) {
                            container->runJavaScript(probe);
                            asked = true;
                        }
                    });
            }
        }
        if (asked && shown)
            noted = pageAnswer(shown->webViewContainer());
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    bool isTime = false;
    const double answerMs = noted.toDouble(&isTime);
    if (isTime && noted.type() == QVariant::Double) {
        result.ms = answerMs - startMs;
        result.rightKind = qobject_cast<Dialog *>(shown.data()) != nullptr;
    }
    if (shown) {
        shown->close();
        QElapsedTimer closing;
        closing.start();
        while (shown && shown->isVisible() && closing.elapsed() < 5000)
            pump(10);
    }
    pump(50);
    return result;
}

// The nearest-rank percentile of the values, 0 for none.
double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(share * double(values.size())));
    return values[std::min(values.size(), std::max<size_t>(rank, 1)) - 1];
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("MARLO_HOST_HOME"))
        qputenv("MARLO_HOST_HOME", home.path().toUtf8());
    qputenv("MARLO_WEB_BACKEND", "webengine");
    // No network use by the engine itself, no GPU under a virtual display.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
        "--disable-gpu --disable-background-networking --disable-component-update "
            + qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
    // The engine's sandbox cannot run as root; only then is it turned off.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    KCoreApplication app(argc, argv);
    const int opens = qMax(20, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20);
    const QString binDir = QCoreApplication::applicationDirPath();
    if (qEnvironmentVariableIsEmpty("MARLO_BIN_DIR"))
        qputenv("MARLO_BIN_DIR", binDir.toUtf8());

    static KDomainMgr domains;
    app.setDomainMgr(&domains);
    CloudService cloudService;
    app.setAccountSDK(&cloudService);

    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QDir(binDir).filePath(QStringLiteral("nubo-sim")), QStringList());
    if (!sim.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start nubo-sim\n");
        return 1;
    }
    QElapsedTimer simClock;
    simClock.start();
    while (!QFile::exists(win::hostHomeFile(QStringLiteral("nubo-sim.pid")))
        && simClock.elapsed() < 10000)
        pump(20);

    QWidget host;
    host.setWindowTitle(QStringLiteral("bench_shareopen"));
    host.resize(200, 100);
    host.show();

    // The first call logs the sample user in and warms the engine; it is not counted.
    hux::product::setFuncSwitchForTest(preloadSwitch, false);
    const Open warm = openOnce<KShareCommonDlg>(&host);
    if (warm.ms < 0) {
        std::fprintf(stderr, "the share dialog never answered\n");
        sim.kill();
        return 1;
    }

    std::vector<double> cold;
    int coldWrong = 0;
    for (int i = 0; i < opens; ++i) {
        const Open open = openOnce<KNewFileShareDlg>(&host);
        if (open.ms >= 0 && open.rightKind)
            cold.push_back(open.ms);
        else
            ++coldWrong;
    }

    // Each preloaded dialog alone, so that the memory it adds can be read.
    hux::product::setFuncSwitchForTest(preloadSwitch, true);
    const int preloadCount = 3;
    std::vector<double> addedKb;
    pump(1000);
    qint64 before = treePssKb(sim.processId());
    for (int i = 0; i < preloadCount; ++i) {
        createPreloadShareDlg(&host);
        if (!waitForAllPreloaded(30000)) {
            std::fprintf(stderr, "preloaded dialog %d never became ready\n", i + 1);
            break;
        }
        pump(1500);
        const qint64 after = treePssKb(sim.processId());
        addedKb.push_back(double(after - before));
        before = after;
    }

    std::vector<double> warmOpen;
    int warmWrong = 0;
    for (int i = 0; i < opens; ++i) {
        if (!waitForReadyPreload(30000)) {
            std::fprintf(stderr, "no preloaded dialog ready for open %d\n", i + 1);
            break;
        }
        const Open open = openOnce<KPreloadFileShareDlg>(&host);
        if (open.ms >= 0 && open.rightKind)
            warmOpen.push_back(open.ms);
        else
            ++warmWrong;
    }

    const double coldMedian = median(cold);
    const double warmMedian = median(warmOpen);
    std::printf(
        "share dialog open, showFileSharingDlg -> shown, its page has the bridge's answer\n");
    std::printf("  built on the call: %zu opens, median %.1f ms, p95 %.1f ms (%d refused, failed "
                "or of another kind)\n",
        cold.size(), coldMedian, percentile(cold, 0.95), coldWrong);
    std::printf("  preloaded:         %zu opens, median %.1f ms, p95 %.1f ms (%d refused, failed "
                "or of another kind)\n",
        warmOpen.size(), warmMedian, percentile(warmOpen, 0.95), warmWrong);
    std::printf("  ratio built/preloaded (medians): %.2f\n",
        warmMedian > 0 ? coldMedian / warmMedian : 0.0);
    for (size_t i = 0; i < addedKb.size(); ++i)
        std::printf("  memory (PSS) added by preloaded dialog %zu: %.0f KiB\n", i + 1, addedKb[i]);
    std::printf("  median memory (PSS) per preloaded dialog: %.0f KiB\n", median(addedKb));
    std::printf("  machine: %d cores, %.1f GiB memory\n", QThread::idealThreadCount(),
        double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGE_SIZE)) / double(1 << 30));

    sim.kill();
    sim.waitForFinished(5000);
    return 0;
}
