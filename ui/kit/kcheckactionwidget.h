#pragma once

#include "ui/kit/kactionwidget.h"

// A menu row whose leading icon shows a check state.
class KCheckActionWidget : public KActionWidget
{
    Q_OBJECT

public:
    explicit KCheckActionWidget(QWidget *parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const;
    void setCheckIcons(const QIcon &unchecked, const QIcon &checked);

protected slots:
    void onTriggered(bool checked);

private:
    bool checked = false;
    QIcon checkedIcon;
    QIcon uncheckedIcon;
};
