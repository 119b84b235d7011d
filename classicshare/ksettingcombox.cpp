/*
 * Passes the parent to QComboBox, whose ownership then covers the combo.
 */
#include "classicshare/ksettingcombox.h"

KSettingComboxBase::KSettingComboxBase(QWidget *parent)
    : QComboBox(parent)
{ }
