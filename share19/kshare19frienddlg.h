#pragma once

#include "share19/kshare19pickerdlg.h"
#include "share19/ksharelinkinfo.h"

#include <QPointer>

#include <optional>

class KShare19FriendWebWidget;

// The friend picker: the contact page chooses who may open the link and how.
class KShare19FriendDlg : public KShare19PickerDlg
{
    Q_OBJECT
public:
    explicit KShare19FriendDlg(QWidget *parent = nullptr);

    void setLinkInfo(const KShareLinkInfo *info);
    void setOkText(const QString &text);
    void setFileInfo(const QString &title, const QString &subTitle, const QString &picData);
    KShare19FriendWebWidget *webWidget() const;

signals:
    void cancelBtnClick();
    void okBtnClick(
        const QStringList &removeIds, const QStringList &readIds, const QStringList &writeIds);
    void showAddContactsPage();

protected:
    QWidget *createWebWidget() override;
    void loadWebPage() override;

private:
    // A copy for the page made at first show: the caller's record may go first.
    std::optional<KShareLinkInfo> linkInfo;
    QString okText, title, subTitle, picData;
    QPointer<KShare19FriendWebWidget> web;
};
