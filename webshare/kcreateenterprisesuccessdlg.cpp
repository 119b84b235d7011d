/*
 * Tells the user about the new enterprise and leads into the enterprise edition through a protocol
 * link. A request to enter brings its own ids, while a request to close takes the enterprise id
 * from the values handed to this page. Both pass through enterEnterprise.
 */
#include "webshare/kcreateenterprisesuccessdlg.h"

#include "core/protocollinks.h"
#include "ui/kit/kitnotices.h"
#include "webshare/kcreateenterprisesuccessjshandler.h"
#include "webshare/kenterprisepageparams.h"
#include "webshare/websharelog.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxloggerlite.h"
#include "zeqlite/kxwebviewcontainer.h"

#include <QUrl>

namespace {

using webshare::logTag;
// Names the source in log lines and in the opened link. Colons are left out of the encoding, so it
// travels as "marlo::%20KCreateEnterpriseSuccessDlg::onEnterEnterpriseEdition".
const QString businessFrom
    = QStringLiteral("marlo:: KCreateEnterpriseSuccessDlg::onEnterEnterpriseEdition");
const qint64 noExpiry = 0;
const int errorToast = 1;

} // namespace

KCreateEnterpriseSuccessDlg::KCreateEnterpriseSuccessDlg(
    QWidget *parent, const KShareFileInfo &fileInfo)
    : KEnterprisePageDlg(parent, fileInfo)
{ }

KCreateEnterpriseSuccessDlg::~KCreateEnterpriseSuccessDlg() = default;

QSize KCreateEnterpriseSuccessDlg::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(480, 228);
}

void KCreateEnterpriseSuccessDlg::init()
{
    if (!initWindow(QStringLiteral("KCreateEnterpriseSuccessDlg")))
        return;
    jsHandler = new KCreateEnterpriseSuccessJsHandler(container);
    jsHandler->setFileInfo(shareFileInfo);
    // Closing goes to onCloseDlg first instead of straight to onCloseShareDlg, because it also
    // enters the enterprise. A request to go back is not connected.
    connect(jsHandler, &MarloJsHandler::sigCloseShareDlg, this,
        &KCreateEnterpriseSuccessDlg::onCloseDlg);
    connect(jsHandler, &MarloJsHandler::sigChangeDlgSize, this, &KShareCommonDlg::onChangeDlgSize);
    connect(jsHandler,
        qOverload<QString, QString>(&KCreateEnterpriseSuccessJsHandler::enterEnterpriseEdition),
        this, &KCreateEnterpriseSuccessDlg::onEnterEnterpriseEdition);
    container->setJavaScriptObject(QStringLiteral("clientAPI"), jsHandler);
}

void KCreateEnterpriseSuccessDlg::onCloseDlg()
{
    // The page asked to close: it closes even when the enterprise could not be entered.
    enterEnterprise(paramValue(QStringLiteral("enterpriseId")), QString());
    onCloseShareDlg();
}

void KCreateEnterpriseSuccessDlg::onEnterEnterpriseEdition(QString enterpriseId, QString groupId)
{
    // On false the dialog stays open behind the toast and the user can still close it from the
    // page.
    if (enterEnterprise(enterpriseId, groupId))
        onCloseShareDlg();
}

// True means that the link was tried, not that the edition opened: a failed opening is logged and
// the caller still closes the dialog.
bool KCreateEnterpriseSuccessDlg::enterEnterprise(
    const QString &enterpriseId, const QString &groupId)
{
    const QString link = KEnterprisePageParams::launchLink(enterpriseId, groupId);
    // launchLink gives an empty text just when the launch token is missing.
    if (link.isEmpty()) {
        KxLoggerLite::writeError(
            logTag, QStringLiteral("%1: no enterprise launch token configured").arg(businessFrom));
        showToast(errorToast,
            tr("The enterprise edition cannot be opened: this installation has no launch token."),
            0, 0);
        return false;
    }
    setDlgVisible(false);
    // The tag has a blank; it travels percent-encoded so that the link stays one word.
    if (!openProtocolLink(appendCertToken(link, noExpiry),
            QString::fromLatin1(QUrl::toPercentEncoding(businessFrom, ":"))))
        KxLoggerLite::writeError(
            logTag, QStringLiteral("%1: the enterprise edition did not open").arg(businessFrom));
    return true;
}
