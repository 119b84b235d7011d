#include "hostexportcommand.h"
#include "hostoptions.h"
#include "hostactions.h"
#include "hostsharepool.h"

#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kdocumentformatservice.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxwebview.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QClipboard>
#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QMap>
#include <QPointer>
#include <QScreen>
#include <QGuiApplication>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

namespace hostexport {
namespace {

// The exports' C signatures, as the module declares them.
using ShowFileSharingDlg
    = int (*)(QWidget *, QString, QString, QString, QString, qint64, qint64, bool, qint64, QString);
using ShowFolderSharingDlg
    = int (*)(QWidget *, QString, QString, QString, QString, QString, qint64, qint64, bool, qint64);
using ShowFolderSharingDlg20
    = int (*)(QWidget *, QString, QString, QString, QString, QString, QString);
using ShowFolderSharingDlg20Plus
    = int (*)(QWidget *, QString, QString, QString, QString, QString, QString, QString, QString);
using ShowCreateSharingFolderDlg = int (*)(QWidget *, QString, QString);
using ShowCreateSharingFolderTemplateDlg = int (*)(QWidget *, QString, QString, QString);
using ShowCreateShareFolderTmplDlg = int (*)(QWidget *, QString, QString, QString, QString);
using ShowCreateShareFolderTmplDataDlg
    = int (*)(QWidget *, QString, QString, QString, QString, QString);
using ShowCreateShareFolderTemplateDataDlg
    = int (*)(QWidget *, QString, QString, QString, QString, QString, QString);
using ShowCreateSharingFolderSendFileDlg
    = int (*)(QWidget *, const std::map<std::string, std::string> &);
using ShowCancelSharingFolderDlg = int (*)(QWidget *, QString, QString, QString, QString);
using ShowTransferShareFolderOwnerDlg
    = int (*)(QWidget *, QString, QString, QString, bool, QString, QString);
using ShowHasBeenSentToShareFolderDlg
    = int (*)(const QString &, const QString &, const QString &, const QString &);
using ShowUserIdentityVerifyDialog = int (*)(QWidget *, QString, QString);
using ShowShareFolderCreateAndInviteDlg
    = int (*)(QWidget *, QString, QString, int, int, QString, QString);
using ShowShareFolderTmplSubtypeDlg
    = int (*)(QWidget *, QString, QString, QString, QString, QString);
using ShowFileSharingDlgCommon = int (*)(QWidget *, const QMap<QString, QString> &);
using CreatePreloadShareDlg = void (*)(QWidget *);
using PreloadBrowserContainerFunction = void (*)(const QString &, const QString &, int,
    const QString &, QObject *, const QString &, QObject *, const QString &);
using GetBrowserContainerFunction = KxWebViewContainer *(*)(QString, QWidget *);
using UninitPreLoadModuleFunction = void (*)();

// What callExport returns when the module lacks the export.
const int missingExportResult = -100;

// How long the host waits, after the export returned, for a window of the add-on to appear
// or to come back before it quits; and how often it looks.
const int noWindowGraceMs = 3000;
const int windowPollMs = 100;
// The window the host shows a prepared container in.
const QSize preloadedWindowSize(800, 600);
// The widget a test narrows so that its text is cut, and the width it gets.
const char *const narrowWidgetVariable = "MARLO_HOST_NARROW_WIDGET";
const int narrowWidgetWidthPx = 24;

using hostoptions::out;

// The host's cloud-service proxy: requests go to the cloud process; its events are not used here.
class HostCloudService : public KCloudSvrProxy
{
public:
    void onNuboEvent(const QString &, const QVariantMap &) override { }
};

// The add-on's windows: its dialogs and its frameless web windows (not their shadows).
QWidget *addOnWindow(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || !widget->isWindow())
        return nullptr;
    return qobject_cast<QDialog *>(widget) || widget->inherits("KxCommonWebWidget") ? widget
                                                                                    : nullptr;
}

// Reports every window of the add-on that is shown and tells when all of them are gone again.
class DialogWatcher : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QWidget *dialog = addOnWindow(watched);
            if (dialog && !reported.contains(dialog)) {
                reported.insert(dialog);
                out() << "shown " << dialog->metaObject()->className() << Qt::endl;
                if (auto *modal = qobject_cast<QDialog *>(dialog)) {
                    QObject::connect(modal, &QDialog::finished, modal, [modal](int result) {
                        out() << "finished " << modal->metaObject()->className() << " -> " << result
                              << Qt::endl;
                    });
                }
                reportPages(dialog);
                narrowForTest(dialog);
                runPageScript(dialog);
                takeScreenshot(dialog);
                if (actions)
                    actions->start();
            }
        }
        // The web windows that are no dialog report their end here.
        if (event->type() == QEvent::Close && reported.contains(watched)
            && !qobject_cast<QDialog *>(watched))
            out() << "closed " << watched->metaObject()->className() << Qt::endl;
        return QObject::eventFilter(watched, event);
    }

    // Whether a window of the add-on is still there: anything but the host's own window.
    bool windowLeft(const QWidget *host) const
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget == host)
                continue;
            // The creation dialog hides while it sends files and is gone when it is done.
            if (widget->isVisible() || widget->inherits("KCreateShareFolderDlg"))
                return true;
        }
        return false;
    }

    static void closeAll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget))
                dialog->reject();
            else if (addOnWindow(widget))
                widget->close();
        }
    }

    // Tests of the text checks cut one widget short on purpose: the environment names it.
    static void narrowForTest(QWidget *dialog)
    {
        const QString name = qEnvironmentVariable(narrowWidgetVariable);
        if (name.isEmpty())
            return;
        for (QWidget *widget : dialog->findChildren<QWidget *>(name)) {
            widget->setFixedWidth(narrowWidgetWidthPx);
            out() << "narrowed " << name << " to " << narrowWidgetWidthPx << " px" << Qt::endl;
        }
    }

    // A page made later, such as a dialog's settings page, gets the script too.
    void scriptNewPages()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            QWidget *dialog = addOnWindow(widget);
            if (dialog && reported.contains(dialog))
                runPageScript(dialog);
        }
    }

    // Each page the dialog starts to load, as "page <dialog class> <address>".
    static void reportPages(QWidget *dialog)
    {
        const QByteArray dialogClass = dialog->metaObject()->className();
        for (KxWebViewContainer *container : dialog->findChildren<KxWebViewContainer *>()) {
            QObject::connect(
                container, &KxWebViewContainer::loadStarted, container, [container, dialogClass] {
                    out() << "page " << dialogClass << ' ' << container->loadedUrl().toString()
                          << Qt::endl;
                });
        }
    }

    // The user's actions on the dialog's page, as JavaScript run once its page has loaded.
    void runPageScript(QWidget *dialog)
    {
        if (pageScript.isEmpty())
            return;
        for (KxWebViewContainer *container : dialog->findChildren<KxWebViewContainer *>()) {
            if (scripted.contains(container))
                continue;
            scripted.insert(container);
            QObject::connect(container, &KxWebViewContainer::loadFinished, container,
                [container, script = pageScript, done = false](bool ok) mutable {
                    if (ok && !done) {
                        done = true;
                        container->runJavaScript(script);
                    }
                });
        }
    }

    // A picture of the first dialog's window as the screen shows it (its area of the display,
    // so whatever covers it shows too), a moment after its page has loaded, for machines where
    // nobody can look at the display.
    void takeScreenshot(QWidget *dialog)
    {
        if (screenshotPath.isEmpty() || screenshotTaken)
            return;
        screenshotTaken = true;
        const QString path = screenshotPath;
        auto grab = [path, window = QPointer<QWidget>(dialog)] {
            QScreen *screen = QGuiApplication::primaryScreen();
            if (!screen || !window)
                return;
            const QRect area = window->frameGeometry();
            const bool saved
                = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path);
            out() << (saved ? "screenshot " : "screenshot failed ") << path << Qt::endl;
        };
        const QList<KxWebViewContainer *> containers = dialog->findChildren<KxWebViewContainer *>();
        // A dialog from the pool shows a page that has loaded already.
        const bool loaded = !containers.isEmpty() && !containers.first()->isLoading()
            && !containers.first()->loadedUrl().isEmpty();
        if (containers.isEmpty() || loaded) {
            QTimer::singleShot(screenshotDelayMs, dialog, grab);
            return;
        }
        // Only the first load: a page that reloads would otherwise be pictured again.
        auto firstLoad = std::make_shared<QMetaObject::Connection>();
        *firstLoad = QObject::connect(containers.first(), &KxWebViewContainer::loadFinished, dialog,
            [dialog, grab, firstLoad, delay = screenshotDelayMs](bool) {
                QObject::disconnect(*firstLoad);
                QTimer::singleShot(delay, dialog, grab);
            });
    }

    QString screenshotPath;
    int screenshotDelayMs = 1500;
    bool screenshotTaken = false;
    QString pageScript;
    QSet<QObject *> reported;
    QSet<QObject *> scripted;
    HostActions *actions = nullptr;
};

QString text(const QCommandLineParser &parser, const char *name, const QString &fallback = {})
{
    const QString key = QString::fromLatin1(name);
    return parser.isSet(key) ? parser.value(key) : fallback;
}

// A window of the host around a prepared container that the module handed over.
class PreloadedPageWindow : public QDialog
{
public:
    PreloadedPageWindow()
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("prepared page"));
        resize(preloadedWindowSize);
    }

    void showContainer(KxWebViewContainer *container)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        if (KxWebView *view = container->getWebView())
            layout->addWidget(view);
        show();
    }
};

// The command line's values, as every export reads them.
struct CallValues
{
    explicit CallValues(const QCommandLineParser &parser)
        : files(parser.values(QStringLiteral("file")))
        , file(files.value(0))
        , displayName(text(parser, "name", QFileInfo(file).fileName()))
        , app(text(parser, "app", QStringLiteral("orvix")))
        , fileId(text(parser, "file-id"))
        , groupId(text(parser, "group-id"))
        , linkGroupId(text(parser, "link-group-id"))
        , source(text(parser, "source"))
        , parentId(text(parser, "parent-id", QStringLiteral("0")))
        , parentPath(text(parser, "parent-path"))
        , parentPathId(text(parser, "parent-path-id"))
        , templateData(text(parser, "template-data"))
        , title(text(parser, "title"))
        , scene(text(parser, "scene", QStringLiteral("15")))
        , pageKey(text(parser, "page-key"))
        , url(text(parser, "url"))
        , typeValue(text(parser, "type"))
        , flag(parser.isSet(QStringLiteral("flag")))
        , firstShowSetting(parser.isSet(QStringLiteral("first-show-setting")))
    {
        const QFileInfo info(file);
        size = info.exists() ? info.size() : 0;
        modified = info.exists() ? info.lastModified().toSecsSinceEpoch() : 0;
    }

    QString type(const QString &fallback) const
    {
        return typeValue.isEmpty() ? fallback : typeValue;
    }

    QStringList files;
    QString file;
    QString displayName;
    QString app;
    QString fileId;
    QString groupId;
    QString linkGroupId;
    QString source;
    QString parentId;
    QString parentPath;
    QString parentPathId;
    QString templateData;
    QString title;
    QString scene;
    QString pageKey;
    QString url;
    QString typeValue;
    bool flag = false;
    bool firstShowSetting = false;
    qint64 size = 0;
    qint64 modified = 0;
};

using Caller = int (*)(QFunctionPointer, const CallValues &, QWidget *);

// One export the host can call: its name, the options its arguments come from, the call.
struct CallableExport
{
    const char *name;
    const char *options;
    Caller call;
};

template <typename Function> Function as(QFunctionPointer function)
{
    return reinterpret_cast<Function>(function);
}

const CallableExport callableExports[] = {
    { "showFileSharingDlg", "--file --file-id --name --app --first-show-setting",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowFileSharingDlg>(f)(host, v.fileId, v.displayName, v.file, v.app, v.size,
                v.modified, v.firstShowSetting, 0, QString());
        } },
    { "showFolderSharingDlg",
        "--group-id --file-id (default: 0) --name --file --app --flag --first-show-setting",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowFolderSharingDlg>(f)(host, v.groupId,
                v.fileId.isEmpty() ? QStringLiteral("0") : v.fileId, v.displayName, v.file, v.app,
                v.size, v.modified, v.flag || v.firstShowSetting, 0);
        } },
    { "showFolderSharingDlg20", "--file-id --group-id --link-group-id --name --file --app",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowFolderSharingDlg20>(f)(
                host, v.fileId, v.groupId, v.linkGroupId, v.displayName, v.file, v.app);
        } },
    { "showFolderSharingDlg20Plus",
        "--file-id --group-id --link-group-id --name --file --app --source --type",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowFolderSharingDlg20Plus>(f)(host, v.fileId, v.groupId, v.linkGroupId,
                v.displayName, v.file, v.app, v.source, v.type(QStringLiteral("share")));
        } },
    { "showCreateSharingFolderDlg", "--parent-id --source",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowCreateSharingFolderDlg>(f)(host, v.parentId, v.source);
        } },
    { "showCreateSharingFolderTemplateDlg", "--parent-id --source --template-data",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowCreateSharingFolderTemplateDlg>(f)(
                host, v.parentId, v.source, v.templateData);
        } },
    { "showCreateShareFolderTmplDlg", "--parent-id --source --parent-path --parent-path-id",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowCreateShareFolderTmplDlg>(f)(
                host, v.parentId, v.source, v.parentPath, v.parentPathId);
        } },
    { "showCreateShareFolderTmplDataDlg",
        "--parent-id --source --parent-path --parent-path-id --template-data",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowCreateShareFolderTmplDataDlg>(f)(
                host, v.parentId, v.source, v.parentPath, v.parentPathId, v.templateData);
        } },
    // --flag asks for the page's create view.
    { "showCreateShareFolderTemplateDataDlg",
        "--parent-id --source --parent-path --parent-path-id --template-data --flag",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowCreateShareFolderTemplateDataDlg>(f)(host, v.parentId, v.source,
                v.parentPath, v.parentPathId, v.templateData,
                v.flag ? QStringLiteral("true") : QStringLiteral("false"));
        } },
    // The page's own size is kept (width and height 0).
    { "showShareFolderCreateAndInviteDlg", "--parent-id --parent-path --parent-path-id",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowShareFolderCreateAndInviteDlg>(f)(
                host, v.parentId, v.parentPath, 0, 0, v.parentPathId, QString());
        } },
    // --type is the subtype's index.
    { "showShareFolderTmplSubtypeDlg",
        "--parent-id --type (default: 0) --parent-path "
        "--parent-path-id",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowShareFolderTmplSubtypeDlg>(f)(host, v.parentId,
                v.type(QStringLiteral("0")), v.parentPath, v.parentPathId, QString());
        } },
    { "showCreateSharingFolderSendFileDlg", "--file (repeatable) --app --source",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            QStringList ids, groups, names, sizes;
            for (const QString &path : v.files) {
                const QFileInfo entry(path);
                ids << QString();
                groups << QString();
                names << entry.fileName();
                sizes << QString::number(entry.exists() ? entry.size() : 0);
            }
            // The host hands the files over as lists joined by "|".
            const auto join
                = [](const QStringList &list) { return list.join(QLatin1Char('|')).toStdString(); };
            const std::map<std::string, std::string> params = {
                { "appName", v.app.toStdString() },
                { "source", v.source.toStdString() },
                { "filePath", join(v.files) },
                { "fileId", join(ids) },
                { "groupId", join(groups) },
                { "fileName", join(names) },
                { "fileSize", join(sizes) },
            };
            return as<ShowCreateSharingFolderSendFileDlg>(f)(host, params);
        } },
    { "showCancelSharingFolderDlg", "--file-id --group-id --name --app",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowCancelSharingFolderDlg>(f)(
                host, v.fileId, v.groupId, v.displayName, v.app);
        } },
    { "showTransferShareFolderOwnerDlg", "--file-id --link-group-id --name --flag --source --app",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowTransferShareFolderOwnerDlg>(f)(
                host, v.fileId, v.linkGroupId, v.displayName, v.flag, v.source, v.app);
        } },
    { "showHasBeenSentToShareFolderDlg", "--file-id --link-group-id --name --title",
        [](QFunctionPointer f, const CallValues &v, QWidget *) {
            return as<ShowHasBeenSentToShareFolderDlg>(f)(
                v.fileId, v.linkGroupId, v.displayName, v.title);
        } },
    // The keys the suite's editors pass; a document not in the cloud is uploaded first.
    { "showFileSharingDlgCommon", "--file-id --name --file --app --source --type",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            const QMap<QString, QString> params = {
                { QStringLiteral("fileId"), v.fileId },
                { QStringLiteral("fileName"), v.displayName },
                { QStringLiteral("filePath"), v.file },
                { QStringLiteral("appName"), v.app },
                { QStringLiteral("fileSize"), QString::number(v.size) },
                { QStringLiteral("lastModifyTime"), QString::number(v.modified) },
                { QStringLiteral("source"), v.source },
                { QStringLiteral("sharePageType"), v.type(QStringLiteral("share")) },
            };
            return as<ShowFileSharingDlgCommon>(f)(host, params);
        } },
    { "showUserIdentityVerifyDialog", "--app --scene",
        [](QFunctionPointer f, const CallValues &v, QWidget *host) {
            return as<ShowUserIdentityVerifyDialog>(f)(host, v.app, v.scene);
        } },
    // Queues one share dialog in the pool; --preload does this before any share export.
    { "createPreloadShareDlg", "--call",
        [](QFunctionPointer f, const CallValues &, QWidget *host) {
            as<CreatePreloadShareDlg>(f)(host);
            return 0;
        } },
    // Queues a container for the page key in this process; --preload fills the share page's.
    { "PreloadBrowserContainer", "--page-key --url",
        [](QFunctionPointer f, const CallValues &v, QWidget *) {
            as<PreloadBrowserContainerFunction>(f)(v.pageKey, v.url, 0,
                QStringLiteral("kshare_common_dialog"), nullptr, QString(), nullptr, QString());
            return 0;
        } },
    // The host shows the container it gets back in a window of its own, so the page is seen.
    { "GetBrowserContainer", "--page-key",
        [](QFunctionPointer f, const CallValues &v, QWidget *) {
            auto *window = new PreloadedPageWindow;
            KxWebViewContainer *container = as<GetBrowserContainerFunction>(f)(v.pageKey, window);
            out() << "GetBrowserContainer " << v.pageKey << ": "
                  << (container ? "a prepared container" : "none queued") << Qt::endl;
            if (!container) {
                delete window;
                return 0;
            }
            window->showContainer(container);
            return 0;
        } },
    { "UninitPreLoadMoudle", "--call",
        [](QFunctionPointer f, const CallValues &, QWidget *) {
            as<UninitPreLoadModuleFunction>(f)();
            return 0;
        } },
};

const CallableExport *findCallable(const QString &name)
{
    for (const CallableExport &entry : callableExports) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

int callExport(
    QLibrary &module, const CallableExport &entry, const QCommandLineParser &parser, QWidget *host)
{
    QFunctionPointer function = module.resolve(entry.name);
    if (!function)
        return missingExportResult;
    return entry.call(function, CallValues(parser), host);
}

} // namespace

bool isCallable(const QString &name)
{
    return findCallable(name) != nullptr;
}

QString helpText()
{
    QString help = QStringLiteral("\nExports it calls (--export NAME), with the options each "
                                  "takes its arguments from:\n");
    for (const CallableExport &entry : callableExports)
        help += QStringLiteral("  %1: %2\n")
                    .arg(QLatin1String(entry.name), QLatin1String(entry.options));
    help += QStringLiteral("Any call also takes --quit-after, --screenshot, --screenshot-delay, "
                           "--page-script, --click, --choose, --grab; a share export also "
                           "--preload.\n");
    return help;
}

int run(QLibrary &module, const QCommandLineParser &parser)
{
    const QString name = parser.value(QStringLiteral("export"));
    if (!isCallable(name)) {
        out() << name << ": not callable from the command line" << Qt::endl;
        return 1;
    }
    // The identity page's address is built from the host's domain list.
    static KDomainMgr domains;
    if (KCoreApplication *app = KCoreApplication::instance(); app && !app->getDomainMgr())
        app->setDomainMgr(&domains);
    // The page's device list goes through the host's cloud-service proxy.
    static HostCloudService cloudService;
    if (KCoreApplication *app = KCoreApplication::instance(); app && !app->getAccountSDK())
        app->setAccountSDK(&cloudService);
    // The host's data-collection object: the events that dialogs post reach its log.
    static KDcInfoC dataCollection;
    static KDocumentFormatService formats;
    if (KCoreApplication *app = KCoreApplication::instance(); app && !app->documentFormatService())
        app->setDocumentFormatService(&formats);

    QWidget host;
    host.setWindowTitle(QStringLiteral("marlo-host"));
    auto *layout = new QVBoxLayout(&host);
    layout->addWidget(new QLabel(QStringLiteral("marlo-host: %1").arg(name), &host));
    host.resize(360, 120);
    host.show();

    HostActions actions;
    QString actionError;
    if (!actions.read(parser, &actionError)) {
        out() << actionError << Qt::endl;
        return 1;
    }
    DialogWatcher watcher;
    watcher.actions = &actions;
    watcher.pageScript = text(parser, "page-script");
    watcher.screenshotPath = text(parser, "screenshot");
    if (parser.isSet(QStringLiteral("screenshot-delay")))
        watcher.screenshotDelayMs = parser.value(QStringLiteral("screenshot-delay")).toInt();
    qApp->installEventFilter(&watcher);
    QTimer pagePoll;
    if (!watcher.pageScript.isEmpty()) {
        QObject::connect(
            &pagePoll, &QTimer::timeout, qApp, [&watcher] { watcher.scriptNewPages(); });
        pagePoll.start(windowPollMs);
    }
    bool quitRequested = false;
    const bool quitAfterSet = parser.isSet(QStringLiteral("quit-after"));
    if (quitAfterSet) {
        const int ms = parser.value(QStringLiteral("quit-after")).toInt();
        // Precise: a coarse timer may end the run up to a twentieth before the time asked for.
        QTimer::singleShot(ms, Qt::PreciseTimer, qApp, [&quitRequested] {
            quitRequested = true;
            DialogWatcher::closeAll();
            QCoreApplication::quit();
        });
    }
    if (parser.isSet(QStringLiteral("preload")) && !hostpool::fillSharePool(module, &host))
        return 1;
    const int result = callExport(module, *findCallable(name), parser, &host);
    out() << name << " -> " << result << Qt::endl;
    if (result == missingExportResult) {
        out() << name << ": missing" << Qt::endl;
        return 1;
    }
    if (result != 0 || quitRequested)
        return result == 0 ? 0 : 1;
    // A dialog may still open after the export returned (a login first, an answer of the
    // cloud process): the host quits once no window of the add-on was left for a while. With
    // --quit-after it waits for the first window until then; once the windows it showed are
    // all gone, the road has ended either way.
    QElapsedTimer noWindow;
    noWindow.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, qApp, [&watcher, &host, &noWindow, quitAfterSet] {
        if (watcher.windowLeft(&host) || (quitAfterSet && watcher.reported.isEmpty()))
            noWindow.restart();
        else if (noWindow.elapsed() >= noWindowGraceMs)
            QCoreApplication::quit();
    });
    poll.start(windowPollMs);
    QApplication::exec();
    qApp->removeEventFilter(&watcher);
    if (parser.isSet(QStringLiteral("print-clipboard"))) {
        const QString copied = QGuiApplication::clipboard()->text();
        // A JSON array of one string: the text's line ends and quotes stay readable.
        out() << "clipboard: "
              << QString::fromUtf8(
                     QJsonDocument(QJsonArray { copied }).toJson(QJsonDocument::Compact))
              << Qt::endl;
    }
    return 0;
}

} // namespace hostexport
