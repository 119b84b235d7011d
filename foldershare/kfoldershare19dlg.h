#pragma once

#include "share19/kshare19dragtitledlg.h"

#include <QPoint>

class KEasyFlatButton;
class KShare19HeadWidget;
class KShareShadowBorder;
class QLabel;

// Asks the user to confirm that a folder becomes a share folder. For an office application the
// opener runs it modally and opens the folder-sharing dialog at the position OK reports; for any
// other application OK opens that dialog itself. Every show and button sends a usage event.
// Deletes itself on close.
class KFolderShare19Dlg : public KShare19DragTitleDlg
{
    Q_OBJECT
public:
    explicit KFolderShare19Dlg(QWidget *parent);
    ~KFolderShare19Dlg() override;

    void init(const QString &groupId, const QString &fileId, const QString &fileName,
        const QString &filePath, const QString &appName, qint64 fileSize, qint64 lastModifyTime,
        bool firstShowSetting, qint64 tabId);
    // OK writes the dialog's top-left corner there (office applications); the caller keeps the
    // point alive while the dialog runs.
    void setPositionOut(QPoint *point);

    QString appPart() const { return app; }
    QString entryPart() const { return entry; }
    KEasyFlatButton *okButton() const { return okBtn; }
    KEasyFlatButton *cancelButton() const { return cancelBtn; }
    QLabel *nameLabel() const { return nameText; }
    QLabel *dateLabel() const { return dateText; }
    KShare19HeadWidget *headWidget() const { return head; }

protected:
    void showEvent(QShowEvent *event) override;

protected slots:
    void onCloseBtnClicked();
    void onFeedBackBtnClicked();
    void onOkClicked();
    void onCancelClicked();

private:
    void splitAppName();
    void initUi();
    void sendClick(const QString &target);

    QWidget *ownerWidget = nullptr;
    QString groupId;
    QString fileId;
    QString fileName;
    QString filePath;
    QString appName;
    QString app;
    QString entry;
    qint64 fileSize = 0;
    qint64 lastModifyTime = 0;
    bool firstShowSetting = false;
    qint64 tabId = 0;
    KShareShadowBorder *shadow = nullptr;
    KShare19HeadWidget *head = nullptr;
    QPoint *positionOut = nullptr;
    KEasyFlatButton *okBtn = nullptr;
    KEasyFlatButton *cancelBtn = nullptr;
    QLabel *nameText = nullptr;
    QLabel *dateText = nullptr;
};
