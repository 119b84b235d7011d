#pragma once

#include <QComboBox>

// The shell's styled combo box over a QComboBox class; it paints and sizes itself as that class.
template <class Base> class KStyledComboBox : public Base
{
public:
    explicit KStyledComboBox(QWidget *parent = nullptr)
        : Base(parent)
    { }
};

// The shell's combo-box template: a styled combo box with a toolbar mode, 1 at first, in which
// it behaves as an ordinary combo box.
template <class Base> class KComboBoxBase : public KStyledComboBox<Base>
{
public:
    explicit KComboBoxBase(QWidget *parent = nullptr)
        : KStyledComboBox<Base>(parent)
    { }

    int toolbarMode() const { return mode; }
    void setToolbarMode(int value) { mode = value; }

private:
    int mode = 1;
};
