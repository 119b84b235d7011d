#pragma once

#include <QWidget>

class KEasyFlatIconButton;
class QLabel;

// A title bar (logo, back button, title, feedback button, close button) built the first time it
// is shown.
class KEasyUiHeadWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KEasyUiHeadWidget(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setBackBtnVisible(bool visible);
    void setVisible(bool visible) override;

signals:
    void feedBackBtnClicked();
    void closeBtnClicked();
    void backBtnClicked();

private slots:
    void onFeedBackBtnClicked();
    void onCloseBtnClicked();
    void onBackBtnClicked();

private:
    void build();

    bool built = false;
    QLabel *logoLabel = nullptr;
    QLabel *titleLabel = nullptr;
    KEasyFlatIconButton *backButton = nullptr;
    QString title;
    bool backVisible = false;
};
