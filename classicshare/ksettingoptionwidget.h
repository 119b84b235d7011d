#pragma once

#include "classicshare/ksettingcombox.h"

#include <QStringList>
#include <QWidget>

class QLabel;

// One row of the link settings page: a label and a combo box of choices.
class KSettingOptionWidget : public QWidget
{
public:
    KSettingOptionWidget(const QString &title, const QStringList &items, QWidget *parent);

    QLabel *label = nullptr;
    KSettingCombox *combo = nullptr;
};
