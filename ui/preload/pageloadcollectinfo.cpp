/*
 * Writes a page key and its list of daily records as XML and reads them back, through accessors
 * the base class calls by property.
 */
#include "ui/preload/pageloadcollectinfo.h"

const QMetaObject *PageLoadCollectInfo::recordMetaObject() const
{
    return &staticMetaObject;
}

bool PageLoadCollectInfo::operator==(const PageLoadCollectInfo &other) const
{
    // The lists are compared in order, so the same days in another order are not equal.
    return pageTypeKey == other.pageTypeKey
        && dailyPageLoadInfoCollection == other.dailyPageLoadInfoCollection;
}

QDomNode PageLoadCollectInfo::pageTypeKeyNode() const
{
    return textNode(QStringLiteral("pageTypeKey"), pageTypeKey);
}

void PageLoadCollectInfo::setPageTypeKeyNode(const QDomNode &node)
{
    readText(node, QStringLiteral("pageTypeKey"), pageTypeKey);
}

QDomNode PageLoadCollectInfo::dailyPageLoadInfoCollectionNode() const
{
    return recordListNode(
        QStringLiteral("dailyPageLoadInfoCollection"), dailyPageLoadInfoCollection);
}

void PageLoadCollectInfo::setDailyPageLoadInfoCollectionNode(const QDomNode &node)
{
    // Reading replaces the list: it is cleared before the children are added.
    readRecordList(node, dailyPageLoadInfoCollection);
}
