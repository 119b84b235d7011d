/*
 * Decides whether an address may use the native bridge and whether two addresses mean the same
 * page. Resource pages pass at once, local files must lie below one of two folders, and other
 * addresses are left to the domain manager.
 */
#include "zeqlite/webview/kxwebvieworiginpolicy.h"

#include "hux/huxdirs.h"
#include "zeqlite/kcoreapplication.h"
#include "zeqlite/kdomainmgr.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString normalPath(const QString &path)
{
    const QFileInfo info(path);
    // The canonical path resolves symbolic links, so a link inside the folder that points outside
    // does not pass. It is empty for a missing file, hence the fallback.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isUnderFolder(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = normalPath(folder);
    // The slash keeps a sibling out: "/a/marlo2/x" is not under "/a/marlo".
    return path.startsWith(root + QLatin1Char('/'));
}

} // namespace

namespace KxWebViewOriginPolicy {

bool isTrustedPage(const QUrl &url)
{
    if (!url.isValid())
        return false;
    if (url.scheme() == QLatin1String("qrc"))
        return true;
    if (url.isLocalFile()) {
        // A file address with a host names a file on another machine.
        if (!url.host().isEmpty())
            return false;
        const QString path = normalPath(url.toLocalFile());
        return isUnderFolder(path, hux::dirs::resources(QStringLiteral("marlo")))
            || isUnderFolder(path, hux::dirs::frameworks());
    }
    KCoreApplication *app = KCoreApplication::instance();
    if (app && app->getDomainMgr())
        return app->getDomainMgr()->isCloudUrl(url);
    return KDomainMgr().isCloudUrl(url);
}

bool isSamePage(const QUrl &loaded, const QUrl &shown)
{
    const QUrl::FormattingOptions page = QUrl::RemoveQuery | QUrl::RemoveFragment
        | QUrl::StripTrailingSlash | QUrl::NormalizePathSegments;
    return loaded.adjusted(page) == shown.adjusted(page);
}

} // namespace KxWebViewOriginPolicy
