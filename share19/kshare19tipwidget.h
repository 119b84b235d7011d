#pragma once

#include <QWidget>

class QLabel;

// The bar that slides in under the head with a success or warning tip.
class KShare19TipWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KShare19TipWidget(QWidget *parent = nullptr);

    // Type 0 success, 1 warning; any other type changes only the text.
    void setTip(int type, const QString &text);
    QString text() const;

private:
    QLabel *iconLabel = nullptr;
    QLabel *textLabel = nullptr;
};
