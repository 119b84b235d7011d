#pragma once

#include "ui/kit/kiconlinkbtn.h"

// A link button that toggles between a checked and an unchecked icon on every click.
class KCheckBoxBtn : public KIconLinkBtn
{
    Q_OBJECT

public:
    explicit KCheckBoxBtn(QWidget *parent = nullptr);

    void setIcons(const QIcon &unchecked, const QIcon &checked);
    // Emits nothing.
    void setChecked(bool checked);
    bool isChecked() const;

signals:
    void checkClicked(bool checked);

private slots:
    void onCheckBoxClick();

private:
    void showStateIcon();

    QIcon checkedIcon;
    QIcon uncheckedIcon;
    bool checked = false;
};
