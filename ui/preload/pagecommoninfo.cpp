/*
 * Turns three integers into XML elements and back. The base class drives it: toXml reads each
 * property, whose getter builds an element tagged with the field's name, and fromXml passes the
 * matching child to the setter.
 */
#include "ui/preload/pagecommoninfo.h"

const QMetaObject *PageCommonInfo::recordMetaObject() const
{
    // The base walks the properties of this meta object and uses its class name as the record's
    // tag.
    return &staticMetaObject;
}

bool PageCommonInfo::operator==(const PageCommonInfo &other) const
{
    return maxStatisticDays == other.maxStatisticDays && maxPreLoadDelay == other.maxPreLoadDelay
        && minPreLoadDelay == other.minPreLoadDelay;
}

QDomNode PageCommonInfo::maxStatisticDaysNode() const
{
    return intNode(QStringLiteral("maxStatisticDays"), maxStatisticDays);
}

void PageCommonInfo::setMaxStatisticDaysNode(const QDomNode &node)
{
    // An element with another tag leaves the field alone; text that is not a number gives 0.
    readInt(node, QStringLiteral("maxStatisticDays"), maxStatisticDays);
}

QDomNode PageCommonInfo::maxPreLoadDelayNode() const
{
    return intNode(QStringLiteral("maxPreLoadDelay"), maxPreLoadDelay);
}

void PageCommonInfo::setMaxPreLoadDelayNode(const QDomNode &node)
{
    readInt(node, QStringLiteral("maxPreLoadDelay"), maxPreLoadDelay);
}

QDomNode PageCommonInfo::minPreLoadDelayNode() const
{
    return intNode(QStringLiteral("minPreLoadDelay"), minPreLoadDelay);
}

void PageCommonInfo::setMinPreLoadDelayNode(const QDomNode &node)
{
    readInt(node, QStringLiteral("minPreLoadDelay"), minPreLoadDelay);
}
