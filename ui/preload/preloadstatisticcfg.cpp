/*
 * Writes the root record as XML and reads it back: one nested record and one list of records, each
 * handled by its own class.
 */
#include "ui/preload/preloadstatisticcfg.h"

const QMetaObject *PreloadStatisticCfg::recordMetaObject() const
{
    return &staticMetaObject;
}

bool PreloadStatisticCfg::operator==(const PreloadStatisticCfg &other) const
{
    return commonInfo == other.commonInfo && PageLoadInfoCollection == other.PageLoadInfoCollection;
}

QDomNode PreloadStatisticCfg::commonInfoNode() const
{
    // This element is tagged with the nested class's name, not commonInfo; the base matches
    // children by either.
    return nestedNode(commonInfo);
}

void PreloadStatisticCfg::setCommonInfoNode(const QDomNode &node)
{
    commonInfo.fromXml(node);
}

QDomNode PreloadStatisticCfg::pageLoadInfoCollectionNode() const
{
    return recordListNode(QStringLiteral("PageLoadInfoCollection"), PageLoadInfoCollection);
}

void PreloadStatisticCfg::setPageLoadInfoCollectionNode(const QDomNode &node)
{
    readRecordList(node, PageLoadInfoCollection);
}
