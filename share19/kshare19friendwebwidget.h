/*
 * Declares the friend picker's web widget as a small store between dialog and page: the dialog
 * writes through the setters, and the script handler reads through the getters. Nothing here
 * pushes a change to the page.
 */
#pragma once

#include "share19/kshare19pickerwebwidget.h"
#include "share19/ksharelinkinfo.h"

class KShare19FriendWebViewBridge;

// The friend picker's page, with its own copy of the link record and the texts it shows.
class KShare19FriendWebWidget : public KShare19PickerWebWidget
{
    Q_OBJECT
public:
    explicit KShare19FriendWebWidget(QWidget *parent = nullptr);

    KShare19FriendWebViewBridge *bridge() const { return pageBridge; }
    // Copies the record, so the caller's own may change or go away afterwards.
    void setLinkInfo(const KShareLinkInfo &info) { record = info; }
    void setOkText(const QString &text) { ok = text; }
    void setFileInfo(const QString &title, const QString &subTitle, const QString &picData);
    // Returned by value, so a reader can go on using its copy while the widget gets another
    // record.
    KShareLinkInfo linkInfo() const { return record; }
    QString okText() const { return ok; }
    QString title() const { return titleText; }
    QString subTitle() const { return subTitleText; }
    QString picData() const { return picture; }

signals:
    void cancelBtnClick();
    void okBtnClick(
        const QStringList &removeIds, const QStringList &readIds, const QStringList &writeIds);
    void showAddContactsPage();

protected:
    QUrl pageUrl() const override;
    void writeDebug(const QString &text) const override;

private:
    // Created in the constructor with this widget as parent, so it is not deleted by hand.
    KShare19FriendWebViewBridge *pageBridge = nullptr;
    KShareLinkInfo record;
    QString ok, titleText, subTitleText, picture;
};
