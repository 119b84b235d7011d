/*
 * A dialog around the add-contact page. Its init builds the bridge, gives it the file record and
 * connects its requests before the page can reach it as clientAPI, and loads the page last.
 */
#include "webshare/kaddcontactdlg.h"

#include "core/pageurls.h"
#include "webshare/chaineddialogs.h"
#include "webshare/kaddcontactjshandler.h"
#include "zeqlite/klitestyle.h"
#include "zeqlite/kxwebviewcontainer.h"

KAddContactDlg::KAddContactDlg(QWidget *parent, const KShareFileInfo &fileInfo)
    : KShareCommonDlg(parent, fileInfo, false)
{ }

KAddContactDlg::~KAddContactDlg() = default;

QSize KAddContactDlg::sizeHint() const
{
    // The opener centres this dialog by the hint, so a change here also moves it.
    return KLiteStyle::dpiScaledSize(540, 540);
}

void KAddContactDlg::init()
{
    setWindowTitle(tr("Add Contacts"));

    jsHandler = new KAddContactJsHandler(container);
    jsHandler->setFileInfo(shareFileInfo);
    connectPageRequests(this, jsHandler);
    container->setJavaScriptObject(QStringLiteral("clientAPI"), jsHandler);

    // The page started before its bridge existed; load it again now that the bridge is there.
    loadUrl(QString());
}

QString KAddContactDlg::pageUrl()
{
    return sharePageUrl(SharePageAddContact);
}
