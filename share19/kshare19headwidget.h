#pragma once

#include <QWidget>

class KEasyFlatButton;
class QLabel;

// The native share dialog's head bar: title (or back button), send-to-device, feedback, close.
class KShare19HeadWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KShare19HeadWidget(QWidget *parent = nullptr);

    void setSendFileBtnVisible(bool visible);
    void setTitle(const QString &text);
    // Shows the back button in place of the title.
    void showBackButton();

signals:
    void feedBackBtnClicked();
    void closeBtnClicked();
    void backBtnClicked();
    void sendFileBtnClicked();

private slots:
    void onFeedBackBtnClicked();
    void onCloseBtnClicked();
    void onBackBtnClicked();
    void onSendFileBtnClicked();

private:
    void initUi();

    QLabel *logo = nullptr;
    QLabel *title = nullptr;
    KEasyFlatButton *backButton = nullptr;
    KEasyFlatButton *sendButton = nullptr;
};
