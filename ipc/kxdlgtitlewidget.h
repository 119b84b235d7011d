#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

class KEasyFlatIconButton;
class QLabel;

// The title strip of the identity dialog: icon, title text and a close button.
class KxDlgTitleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KxDlgTitleWidget(QWidget *parent = nullptr);
    ~KxDlgTitleWidget() override;

    void setIcon(const QIcon &icon);
    void setTitle(const QString &title);
    QString title() const;

    QSize sizeHint() const override;

signals:
    void closeBtnPressed();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    KEasyFlatIconButton *closeButton = nullptr;
    QLabel *iconLabel = nullptr;
    QLabel *titleLabel = nullptr;
};
