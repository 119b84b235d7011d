#pragma once

#include <QDialog>

class KCommomHeadWidget;
class KLiteShadowBorder;
class KLiteStyle;

// The kit's small frameless message box: a title row, a word-wrapped message and one OK button,
// inside a shadow window. execBox gives 1 for OK and 0 for the close button.
class KCommonMsgbox : public QDialog
{
    Q_OBJECT

public:
    explicit KCommonMsgbox(QWidget *parent = nullptr);
    ~KCommonMsgbox() override;

    // Types 1 and 2 are modal.
    void setBoxType(int type, const QSize &size);
    // Plain or rich text.
    void setText(const QString &text);
    void setOkBtn(const QString &text, const QSize &size);
    int execBox();

signals:
    void closeBtnClicked();
    void okBtnClicked();

protected slots:
    void onCloseBtnClicked();
    void onOkBtnClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void placeOverParent();

    int boxType = 0;
    KCommomHeadWidget *head = nullptr;
    QString text;
    QString okText;
    QSize okSize;
    bool positioned = false;
    KLiteStyle *style;
    KLiteShadowBorder *shadow;
};
