/*
 * Holds what the friend page needs until that page exists. The setters store their values and, if
 * the page is already there, pass them on at once; createWebWidget() replays the stored values
 * into a new page. The page's three signals are relayed unchanged.
 */
#include "share19/kshare19frienddlg.h"

#include "share19/kshare19friendwebwidget.h"

KShare19FriendDlg::KShare19FriendDlg(QWidget *parent)
    : KShare19PickerDlg(parent, QStringLiteral("KShare19FriendDlg"), tr("Orvix document sharing"))
{ }

void KShare19FriendDlg::setLinkInfo(const KShareLinkInfo *info)
{
    // Null empties the stored copy, so a page made afterwards keeps its default record.
    if (!info) {
        linkInfo.reset();
        return;
    }
    linkInfo = *info;
    if (web)
        web->setLinkInfo(*info);
}

void KShare19FriendDlg::setOkText(const QString &text)
{
    okText = text;
    if (web)
        web->setOkText(text);
}

void KShare19FriendDlg::setFileInfo(
    const QString &title, const QString &subTitle, const QString &picData)
{
    this->title = title;
    this->subTitle = subTitle;
    this->picData = picData;
    if (web)
        web->setFileInfo(title, subTitle, picData);
}

KShare19FriendWebWidget *KShare19FriendDlg::webWidget() const
{
    return web;
}

// The values are handed over before loadWebPage() runs, so the page finds them when it asks.
QWidget *KShare19FriendDlg::createWebWidget()
{
    web = new KShare19FriendWebWidget(this);
    web->setOkText(okText);
    if (linkInfo)
        web->setLinkInfo(*linkInfo);
    web->setFileInfo(title, subTitle, picData);
    connect(
        web, &KShare19FriendWebWidget::cancelBtnClick, this, &KShare19FriendDlg::cancelBtnClick);
    connect(web, &KShare19FriendWebWidget::okBtnClick, this, &KShare19FriendDlg::okBtnClick);
    connect(web, &KShare19FriendWebWidget::showAddContactsPage, this,
        &KShare19FriendDlg::showAddContactsPage);
    return web;
}

// Needs createWebWidget() to have run first: the pointer is used without a test.
void KShare19FriendDlg::loadWebPage()
{
    web->loadPage();
}
