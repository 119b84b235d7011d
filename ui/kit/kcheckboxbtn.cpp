/*
 * Flips a check flag on a click, swaps the link button's icon to match and then reports the new
 * value.
 */
#include "ui/kit/kcheckboxbtn.h"

KCheckBoxBtn::KCheckBoxBtn(QWidget *parent)
    : KIconLinkBtn(parent)
{
    connect(this, SIGNAL(clicked()), this, SLOT(onCheckBoxClick()));
}

void KCheckBoxBtn::setIcons(const QIcon &unchecked, const QIcon &checkedState)
{
    uncheckedIcon = unchecked;
    checkedIcon = checkedState;
    showStateIcon();
}

void KCheckBoxBtn::setChecked(bool value)
{
    checked = value;
    showStateIcon();
}

bool KCheckBoxBtn::isChecked() const
{
    return checked;
}

void KCheckBoxBtn::onCheckBoxClick()
{
    // Flag and icon change before the signal, so a slot that calls isChecked sees the new state.
    checked = !checked;
    showStateIcon();
    emit checkClicked(checked);
}

void KCheckBoxBtn::showStateIcon()
{
    setIcon(checked ? checkedIcon : uncheckedIcon);
}
