#include "hostsharepool.h"
#include "hostoptions.h"

#include "win/hosthome.h"
#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/knuboipclogincache.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibrary>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QTextStream>
#include <QTimer>
#include <QWebEngineView>

namespace hostpool {
namespace {

// How long the host waits for the pool's page to load, and how often it looks for its view.
const int poolReadyWaitMs = 20000;
const int viewPollMs = 100;
// The history left for a user without one: the share page was asked for this long after the
// host started and took this long to load, so the pool prepares its page after the difference.
const int pastRequestAfterStartMs = 1500;
const int pastPageLoadMs = 500;
const int pastMinDelayMs = 500;
const int pastMaxDelayMs = 5000;
const int pastStatisticDays = 15;

using hostoptions::out;

// Without a history of earlier requests the pool prepares nothing ahead: a preloading host has
// one from its earlier runs, so this run gets the one such a run leaves.
bool leaveRequestHistory()
{
    KCoreApplication *app = KCoreApplication::instance();
    KCloudSvrProxy *proxy = app ? app->getAccountSDK() : nullptr;
    KNuboIpcLoginCache login;
    if (!proxy || !proxy->getUserLoginInfo(login) || login.cloudRootFolder.isEmpty()) {
        out() << "preload: the user is not signed in, so the pool prepares nothing" << Qt::endl;
        return false;
    }
    const QString path
        = QDir(login.cloudRootFolder).filePath(QStringLiteral("preLoadCfg/preLoadInfo.xml"));
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).path());
    const QString history = QStringLiteral(
        "<PreloadStatisticCfg><PageCommonInfo><maxStatisticDays>%1</maxStatisticDays>"
        "<maxPreLoadDelay>%2</maxPreLoadDelay><minPreLoadDelay>%3</minPreLoadDelay>"
        "</PageCommonInfo><PageLoadInfoCollection type=\"array\"><PageLoadCollectInfo>"
        "<pageTypeKey>SharePage</pageTypeKey><dailyPageLoadInfoCollection type=\"array\">"
        "<DailyPageLoadInfo><statisticDate>%4</statisticDate>"
        "<processStartLoadPageCollection type=\"array\"><item type=\"int\" index=\"0\">%5</item>"
        "</processStartLoadPageCollection><pageLoadIntervalCollection type=\"array\">"
        "<item type=\"int\" index=\"0\">%6</item></pageLoadIntervalCollection>"
        "</DailyPageLoadInfo></dailyPageLoadInfoCollection></PageLoadCollectInfo>"
        "</PageLoadInfoCollection></PreloadStatisticCfg>\n")
                                .arg(pastStatisticDays)
                                .arg(pastMaxDelayMs)
                                .arg(pastMinDelayMs)
                                .arg(QDate::currentDate().toString(Qt::ISODate))
                                .arg(pastRequestAfterStartMs)
                                .arg(pastPageLoadMs);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(history.toUtf8()) < 0 || !file.commit()) {
        out() << "preload: cannot write " << path << Qt::endl;
        return false;
    }
    return true;
}

QList<QWebEngineView *> hiddenViews()
{
    QList<QWebEngineView *> views;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *view = qobject_cast<QWebEngineView *>(widget); view && !view->isVisible())
            views << view;
    }
    return views;
}

} // namespace

bool fillSharePool(QLibrary &module, QWidget *host)
{
    using CreatePreloadShareDlg = void (*)(QWidget *);
    auto create = reinterpret_cast<CreatePreloadShareDlg>(module.resolve("createPreloadShareDlg"));
    if (!create) {
        out() << "createPreloadShareDlg: missing" << Qt::endl;
        return false;
    }
    QSettings switches(win::hostHomeFile(QStringLiteral("funcswitches.ini")), QSettings::IniFormat);
    switches.setValue(QStringLiteral("SharePagePreLoadOpen3"), true);
    switches.sync();
    const bool history = leaveRequestHistory();
    create(host);
    bool loaded = false;
    if (history) {
        QEventLoop loop;
        QSet<QObject *> watched;
        QTimer look;
        // The pool's page loads in a view that no window shows yet.
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            for (QWebEngineView *view : hiddenViews()) {
                if (watched.contains(view))
                    continue;
                watched.insert(view);
                QObject::connect(
                    view, &QWebEngineView::loadFinished, &loop, [&loaded, &loop](bool ok) {
                        loaded = ok;
                        if (ok)
                            loop.quit();
                    });
            }
        });
        look.start(viewPollMs);
        QTimer::singleShot(poolReadyWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    out() << (loaded
            ? "preload: the pool's share dialog has loaded its page"
            : "preload: the pool's share dialog is not ready; the export opens a fresh one")
          << Qt::endl;
    return true;
}

} // namespace hostpool
