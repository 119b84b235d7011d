#pragma once

#include <QString>
#include <QStringList>

// Registration information of a product: whose switches a function-switch query reads.
struct HUXRegInfo
{
    QString company;
    QString product;
    QStringList keyPath;
};
