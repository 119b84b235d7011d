#pragma once

#include "share19/kshare19pickerwebwidget.h"

// The add-contacts page: the contact page at its route "#/add".
class KAddContactsWebWidget : public KShare19PickerWebWidget
{
    Q_OBJECT
public:
    explicit KAddContactsWebWidget(QWidget *parent = nullptr);

protected:
    QUrl pageUrl() const override;
};
