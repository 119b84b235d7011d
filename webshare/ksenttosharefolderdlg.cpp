/*
 * Shows a share-folder page whose address carries the file name, link group, file id and title.
 * These come from setParams, which must run before pageUrl is read, or the query goes out with
 * empty values.
 */
#include "webshare/ksenttosharefolderdlg.h"

#include "core/pageurls.h"
#include "core/stringhelpers.h"
#include "webshare/kinvitememberdlg.h"
#include "webshare/marlojshandler.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxwebviewcontainer.h"

namespace {

const int sentToShareFolderPage = 12;

} // namespace

KSentToShareFolderDlg::KSentToShareFolderDlg(QWidget *parent)
    : KShareCommonDlg(parent, KShareFileInfo())
{ }

KSentToShareFolderDlg::~KSentToShareFolderDlg() = default;

QSize KSentToShareFolderDlg::sizeHint() const
{
    return KLiteStyle::dpiScaledSize(476, 402);
}

void KSentToShareFolderDlg::init()
{
    setModal(isFromVuviroHost());
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    jsHandler = new MarloJsHandler(container);
    // The page's close request goes to this class's own slot, which adds the member panel refresh
    // to the ordinary closing.
    connect(jsHandler, &MarloJsHandler::sigCloseShareDlg, this, &KSentToShareFolderDlg::onCloseDlg);
    connect(jsHandler, &MarloJsHandler::sigChangeDlgSize, this, &KShareCommonDlg::onChangeDlgSize);
    connect(jsHandler, &MarloJsHandler::sigHideDlg, this, &KShareCommonDlg::onHideDlg);
    container->setJavaScriptObject(QStringLiteral("clientAPI"), jsHandler);
}

QString KSentToShareFolderDlg::pageUrl()
{
    // One arg call fills the four places in a single pass. With chained calls, an equals sign
    // encoded as %3D in an earlier value would have its %3 taken for the third place.
    return shareFolderPageUrl(sentToShareFolderPage)
        + QStringLiteral("?filename=%1&linkgroupid=%2&fileid=%3&title=%4")
              .arg(percentEncoded(fileName), percentEncoded(linkGroupId), percentEncoded(fileId),
                  percentEncoded(title));
}

void KSentToShareFolderDlg::setParams(const QString &newFileId, const QString &newLinkGroupId,
    const QString &newFileName, const QString &newTitle)
{
    fileId = newFileId;
    linkGroupId = newLinkGroupId;
    fileName = newFileName;
    title = newTitle;
}

void KSentToShareFolderDlg::onCloseDlg()
{
    // Requested before closing, because the dialog deletes itself on close and linkGroupId goes
    // with it.
    refreshMemberPanel(linkGroupId);
    onCloseShareDlg();
}
