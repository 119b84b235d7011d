/*
 * Converts one day's samples to and from XML nodes. The accessors are the READ and WRITE functions
 * of the class's QDomNode properties, so code that walks recordMetaObject() can save and load a
 * day without knowing its members.
 */
#include "ui/preload/dailypageloadinfo.h"

const QMetaObject *DailyPageLoadInfo::recordMetaObject() const
{
    // Has to be this class's own meta-object: one inherited from the base would lack the three
    // properties.
    return &staticMetaObject;
}

bool DailyPageLoadInfo::operator==(const DailyPageLoadInfo &other) const
{
    // The lists compare element by element, so the same samples in another order count as a
    // different day.
    return statisticDate == other.statisticDate
        && processStartLoadPageCollection == other.processStartLoadPageCollection
        && pageLoadIntervalCollection == other.pageLoadIntervalCollection;
}

QDomNode DailyPageLoadInfo::statisticDateNode() const
{
    return textNode(QStringLiteral("statisticDate"), statisticDate);
}

void DailyPageLoadInfo::setStatisticDateNode(const QDomNode &node)
{
    readText(node, QStringLiteral("statisticDate"), statisticDate);
}

QDomNode DailyPageLoadInfo::processStartLoadPageCollectionNode() const
{
    return intListNode(
        QStringLiteral("processStartLoadPageCollection"), processStartLoadPageCollection);
}

void DailyPageLoadInfo::setProcessStartLoadPageCollectionNode(const QDomNode &node)
{
    readIntList(node, processStartLoadPageCollection);
}

QDomNode DailyPageLoadInfo::pageLoadIntervalCollectionNode() const
{
    return intListNode(QStringLiteral("pageLoadIntervalCollection"), pageLoadIntervalCollection);
}

void DailyPageLoadInfo::setPageLoadIntervalCollectionNode(const QDomNode &node)
{
    readIntList(node, pageLoadIntervalCollection);
}
