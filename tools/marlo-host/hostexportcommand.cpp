#include "hostexportcommand.h"
#include "hostactions.h"

#include "zeqlite/kcloudsvrproxy.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdcinfoc.h"
#include "zeqlite/kdocumentformatservice.h"
#include "zeqlite/kdomainmgr.h"
#include "zeqlite/kxwebviewcontainer.h"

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

const char *const callableExports[] = {
    "showFileSharingDlg",
    "showFolderSharingDlg",
    "showFolderSharingDlg20",
    "showFolderSharingDlg20Plus",
    "showCreateSharingFolderDlg",
    "showCreateSharingFolderTemplateDlg",
    "showCreateShareFolderTmplDlg",
    "showCreateShareFolderTmplDataDlg",
    "showCreateShareFolderTemplateDataDlg",
    "showShareFolderCreateAndInviteDlg",
    "showShareFolderTmplSubtypeDlg",
    "showCreateSharingFolderSendFileDlg",
    "showCancelSharingFolderDlg",
    "showTransferShareFolderOwnerDlg",
    "showHasBeenSentToShareFolderDlg",
    "showUserIdentityVerifyDialog",
    "showFileSharingDlgCommon",
};

// How long the host waits, after the export returned, for a window of the add-on to appear
// or to come back before it quits; and how often it looks.
const int noWindowGraceMs = 3000;
const int windowPollMs = 100;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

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
        if (containers.isEmpty()) {
            QTimer::singleShot(screenshotDelayMs, dialog, grab);
            return;
        }
        QObject::connect(containers.first(), &KxWebViewContainer::loadFinished, dialog,
            [dialog, grab, delay = screenshotDelayMs](
                bool) { QTimer::singleShot(delay, dialog, grab); });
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

int callExport(
    QLibrary &module, const QString &name, const QCommandLineParser &parser, QWidget *host)
{
    const QByteArray symbol = name.toLatin1();
    QFunctionPointer function = module.resolve(symbol.constData());
    if (!function)
        return -100;
    const QStringList files = parser.values(QStringLiteral("file"));
    const QString file = files.value(0);
    const QFileInfo info(file);
    const QString displayName = text(parser, "name", info.fileName());
    const QString app = text(parser, "app", QStringLiteral("orvix"));
    const QString fileId = text(parser, "file-id");
    const QString groupId = text(parser, "group-id");
    const QString linkGroupId = text(parser, "link-group-id");
    const QString source = text(parser, "source");
    const QString parentId = text(parser, "parent-id", QStringLiteral("0"));
    const QString templateData = text(parser, "template-data");
    const qint64 size = info.exists() ? info.size() : 0;
    const qint64 modified = info.exists() ? info.lastModified().toSecsSinceEpoch() : 0;

    if (name == QLatin1String("showFileSharingDlg"))
        return reinterpret_cast<ShowFileSharingDlg>(function)(host, fileId, displayName, file, app,
            size, modified, parser.isSet(QStringLiteral("first-show-setting")), 0, QString());
    if (name == QLatin1String("showFolderSharingDlg"))
        return reinterpret_cast<ShowFolderSharingDlg>(function)(host, groupId,
            text(parser, "file-id", QStringLiteral("0")), displayName, file, app, size, modified,
            parser.isSet(QStringLiteral("flag"))
                || parser.isSet(QStringLiteral("first-show-setting")),
            0);
    if (name == QLatin1String("showFolderSharingDlg20"))
        return reinterpret_cast<ShowFolderSharingDlg20>(function)(
            host, fileId, groupId, linkGroupId, displayName, file, app);
    if (name == QLatin1String("showFolderSharingDlg20Plus"))
        return reinterpret_cast<ShowFolderSharingDlg20Plus>(function)(host, fileId, groupId,
            linkGroupId, displayName, file, app, source,
            text(parser, "type", QStringLiteral("share")));
    if (name == QLatin1String("showCreateSharingFolderDlg"))
        return reinterpret_cast<ShowCreateSharingFolderDlg>(function)(host, parentId, source);
    if (name == QLatin1String("showCreateSharingFolderTemplateDlg"))
        return reinterpret_cast<ShowCreateSharingFolderTemplateDlg>(function)(
            host, parentId, source, templateData);
    if (name == QLatin1String("showCreateShareFolderTmplDlg"))
        return reinterpret_cast<ShowCreateShareFolderTmplDlg>(function)(
            host, parentId, source, text(parser, "parent-path"), text(parser, "parent-path-id"));
    if (name == QLatin1String("showCreateShareFolderTmplDataDlg"))
        return reinterpret_cast<ShowCreateShareFolderTmplDataDlg>(function)(host, parentId, source,
            text(parser, "parent-path"), text(parser, "parent-path-id"), templateData);
    // --flag asks for the page's create view.
    if (name == QLatin1String("showCreateShareFolderTemplateDataDlg"))
        return reinterpret_cast<ShowCreateShareFolderTemplateDataDlg>(function)(host, parentId,
            source, text(parser, "parent-path"), text(parser, "parent-path-id"), templateData,
            parser.isSet(QStringLiteral("flag")) ? QStringLiteral("true")
                                                 : QStringLiteral("false"));
    // The page's own size is kept (width and height 0); --type is the subtype's index.
    if (name == QLatin1String("showShareFolderCreateAndInviteDlg"))
        return reinterpret_cast<ShowShareFolderCreateAndInviteDlg>(function)(host, parentId,
            text(parser, "parent-path"), 0, 0, text(parser, "parent-path-id"), QString());
    if (name == QLatin1String("showShareFolderTmplSubtypeDlg"))
        return reinterpret_cast<ShowShareFolderTmplSubtypeDlg>(function)(host, parentId,
            text(parser, "type", QStringLiteral("0")), text(parser, "parent-path"),
            text(parser, "parent-path-id"), QString());
    if (name == QLatin1String("showCreateSharingFolderSendFileDlg")) {
        QStringList ids, groups, names, sizes;
        for (const QString &path : files) {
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
            { "appName", app.toStdString() },
            { "source", source.toStdString() },
            { "filePath", join(files) },
            { "fileId", join(ids) },
            { "groupId", join(groups) },
            { "fileName", join(names) },
            { "fileSize", join(sizes) },
        };
        return reinterpret_cast<ShowCreateSharingFolderSendFileDlg>(function)(host, params);
    }
    if (name == QLatin1String("showCancelSharingFolderDlg"))
        return reinterpret_cast<ShowCancelSharingFolderDlg>(function)(
            host, fileId, groupId, displayName, app);
    if (name == QLatin1String("showTransferShareFolderOwnerDlg"))
        return reinterpret_cast<ShowTransferShareFolderOwnerDlg>(function)(host, fileId,
            linkGroupId, displayName, parser.isSet(QStringLiteral("flag")), source, app);
    if (name == QLatin1String("showHasBeenSentToShareFolderDlg"))
        return reinterpret_cast<ShowHasBeenSentToShareFolderDlg>(function)(
            fileId, linkGroupId, displayName, text(parser, "title"));
    if (name == QLatin1String("showFileSharingDlgCommon")) {
        // The keys the suite's editors pass; a document not in the cloud is uploaded first.
        const QMap<QString, QString> params = {
            { QStringLiteral("fileId"), fileId },
            { QStringLiteral("fileName"), displayName },
            { QStringLiteral("filePath"), file },
            { QStringLiteral("appName"), app },
            { QStringLiteral("fileSize"), QString::number(size) },
            { QStringLiteral("lastModifyTime"), QString::number(modified) },
            { QStringLiteral("source"), source },
            { QStringLiteral("sharePageType"), text(parser, "type", QStringLiteral("share")) },
        };
        return reinterpret_cast<ShowFileSharingDlgCommon>(function)(host, params);
    }
    if (name == QLatin1String("showUserIdentityVerifyDialog"))
        return reinterpret_cast<ShowUserIdentityVerifyDialog>(function)(
            host, app, text(parser, "scene", QStringLiteral("15")));
    return -100;
}

} // namespace

bool isCallable(const QString &name)
{
    for (const char *known : callableExports) {
        if (name == QLatin1String(known))
            return true;
    }
    return false;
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
    if (parser.isSet(QStringLiteral("quit-after"))) {
        const int ms = parser.value(QStringLiteral("quit-after")).toInt();
        QTimer::singleShot(ms, qApp, [&quitRequested] {
            quitRequested = true;
            DialogWatcher::closeAll();
            QCoreApplication::quit();
        });
    }
    const int result = callExport(module, name, parser, &host);
    out() << name << " -> " << result << Qt::endl;
    if (result == -100) {
        out() << name << ": missing" << Qt::endl;
        return 1;
    }
    if (result != 0 || quitRequested)
        return result == 0 ? 0 : 1;
    // A dialog may still open after the export returned (a login first, an answer of the
    // cloud process): the host quits once no window of the add-on was left for a while.
    QElapsedTimer noWindow;
    noWindow.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, qApp, [&watcher, &host, &noWindow] {
        if (watcher.windowLeft(&host))
            noWindow.restart();
        else if (noWindow.elapsed() >= noWindowGraceMs)
            QCoreApplication::quit();
    });
    poll.start(windowPollMs);
    QApplication::exec();
    qApp->removeEventFilter(&watcher);
    return 0;
}

} // namespace hostexport
