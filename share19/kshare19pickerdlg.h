#pragma once

#include "ui/kit/keasyuidragtitledlg.h"

class KEasyUiHeadWidget;
class KLiteShadowBorder;
class KLiteStyle;

// What the two contact pickers share: a frameless 624 x 480 window built at its first show, a
// head bar with back, feedback and close, and the web area below it.
class KShare19PickerDlg : public KEasyUiDragTitleDlg
{
    Q_OBJECT
public:
    ~KShare19PickerDlg() override;

    void setBackBtnVisible(bool visible);
    // Centred over the reference's width at its top, and moved in so that it is wholly on the
    // screens: a dialog near a screen's edge would otherwise push the picker's title off it.
    void placeOver(const QRect &reference);
    void setVisible(bool visible) override;
    QSize sizeHint() const override;

signals:
    void feedBackBtnClicked();
    void closeBtnClicked();
    void backBtnClicked();

protected:
    KShare19PickerDlg(QWidget *parent, const QString &name, const QString &title);
    // The web area, made at the first show; it loads its page then.
    virtual QWidget *createWebWidget() = 0;
    virtual void loadWebPage() = 0;

private:
    void buildUi();

    QString name;
    QString title;
    bool uiBuilt = false;
    KLiteShadowBorder *shadow = nullptr;
    KLiteStyle *style = nullptr;
    KEasyUiHeadWidget *head = nullptr;
    bool backBtnVisible = false;
};
