/*
 * Holds three integers that can be compared, written as XML and read back. Beside each public
 * field stands a QDomNode property, through which the base class reaches the private accessors.
 */
#pragma once

#include "ui/preload/kxmlserializer.h"

// The bounds of the learnt preload delay.
class PageCommonInfo : public KXmlSerializer
{
    // The properties must be of type QDomNode, since the base skips the others.
    Q_GADGET
    Q_PROPERTY(QDomNode maxStatisticDays READ maxStatisticDaysNode WRITE setMaxStatisticDaysNode)
    Q_PROPERTY(QDomNode maxPreLoadDelay READ maxPreLoadDelayNode WRITE setMaxPreLoadDelayNode)
    Q_PROPERTY(QDomNode minPreLoadDelay READ minPreLoadDelayNode WRITE setMinPreLoadDelayNode)

public:
    const QMetaObject *recordMetaObject() const override;

    // Days of history used.
    int maxStatisticDays = 0;
    // Milliseconds.
    int maxPreLoadDelay = 0;
    // Like the two fields above, it keeps its value when the XML has no element for it.
    int minPreLoadDelay = 0;

    bool operator==(const PageCommonInfo &other) const;
    bool operator!=(const PageCommonInfo &other) const { return !(*this == other); }

private:
    QDomNode maxStatisticDaysNode() const;
    void setMaxStatisticDaysNode(const QDomNode &node);
    QDomNode maxPreLoadDelayNode() const;
    void setMaxPreLoadDelayNode(const QDomNode &node);
    QDomNode minPreLoadDelayNode() const;
    void setMinPreLoadDelayNode(const QDomNode &node);
};
