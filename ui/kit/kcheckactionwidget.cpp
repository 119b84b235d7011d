/*
 * Maps a stored check flag to one of two icons, shown in the base row's leading place.
 */
#include "ui/kit/kcheckactionwidget.h"

KCheckActionWidget::KCheckActionWidget(QWidget *parent)
    : KActionWidget(parent)
{ }

void KCheckActionWidget::setChecked(bool value)
{
    checked = value;
    setIcon(checked ? checkedIcon : uncheckedIcon);
    update();
}

bool KCheckActionWidget::isChecked() const
{
    return checked;
}

void KCheckActionWidget::setCheckIcons(const QIcon &unchecked, const QIcon &checkedState)
{
    uncheckedIcon = unchecked;
    checkedIcon = checkedState;
    // Applying the current state again puts the new icons on display.
    setChecked(checked);
}

void KCheckActionWidget::onTriggered(bool value)
{
    setChecked(value);
}
