#pragma once

#include "quill/kcomboboxbase.h"

#include <QComboBox>

// The combo box of a link setting row; it adds nothing to QComboBox.
class KSettingComboxBase : public QComboBox
{
    Q_OBJECT
public:
    explicit KSettingComboxBase(QWidget *parent = nullptr);
};

using KSettingCombox = KComboBoxBase<KSettingComboxBase>;
