#pragma once

#include <QVariant>

// A widget that builds itself on its first show: the first setVisible(true) calls init once,
// with the dynamic property "_initializing_" true while it runs.
template <class Base> class KLiteUiDelayInit : public Base
{
public:
    using Base::Base;

    void setVisible(bool visible) override
    {
        if (visible && !initialized) {
            initialized = true;
            this->setProperty("_initializing_", true);
            init();
            this->setProperty("_initializing_", false);
        }
        Base::setVisible(visible);
    }

protected:
    virtual void init() = 0;

    bool initialized = false;
};
