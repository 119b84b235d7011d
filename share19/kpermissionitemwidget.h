#pragma once

#include <QWidget>

class QLabel;

// A row of the uncreated page's permission list: icon, title, description and a check mark.
class KPermissionItemWidget : public QWidget
{
    Q_OBJECT
public:
    KPermissionItemWidget(
        QWidget *parent, const QString &iconPath, const QString &title, const QString &description);

    void setChecked(bool checked);
    bool isChecked() const;
    QString title() const { return titleText; }

private:
    void initUi();

    QString iconPath;
    QString titleText;
    QString description;
    QLabel *iconLabel = nullptr;
    QLabel *checkLabel = nullptr;
};
