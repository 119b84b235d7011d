#pragma once

#include "share19/kshare19dragtitledlg.h"

#include <QPoint>
#include <QString>

class KEasyFlatButton;
class KShare19HeadWidget;
class KShareShadowBorder;
class QHBoxLayout;

// Asks the user to confirm that a folder not yet shared becomes a share folder. For the suite's
// office applications the opener runs it modally and opens the folder-sharing dialog itself at
// the reported position; for any other application the dialog opens that dialog on OK.
class KFolderShare19Dlg : public KShare19DragTitleDlg
{
    Q_OBJECT
public:
    explicit KFolderShare19Dlg(QWidget *parent);
    ~KFolderShare19Dlg() override;

    void init(const QString &groupId, const QString &fileId, const QString &fileName,
        const QString &filePath, const QString &appName, qint64 fileSize, qint64 lastModifyTime,
        bool firstShowSetting, qint64 tabId);
    // OK writes the dialog's top-left corner there for an office application; the caller keeps
    // the point alive while the dialog runs.
    void setPositionOut(QPoint *point);

    QString appPart() const { return app; }
    QString entryPart() const { return entry; }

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
    QWidget *createFolderRow(QWidget *parent);
    QWidget *createTipPanel(QWidget *parent);
    QHBoxLayout *createButtonsRow();
    void sendClickEvent(const QString &target);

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
    KEasyFlatButton *okButton = nullptr;
    KEasyFlatButton *cancelButton = nullptr;
};
