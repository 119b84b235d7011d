/*
 * Ties a page key to a list of daily records and lets both travel as XML. The base class finds the
 * two properties through recordMetaObject; each reads or writes the public field of the same name.
 */
#pragma once

#include "ui/preload/dailypageloadinfo.h"
#include "ui/preload/kxmlserializer.h"

// The days of history of one page key.
class PageLoadCollectInfo : public KXmlSerializer
{
    Q_GADGET
    Q_PROPERTY(QDomNode pageTypeKey READ pageTypeKeyNode WRITE setPageTypeKeyNode)
    Q_PROPERTY(QDomNode dailyPageLoadInfoCollection READ dailyPageLoadInfoCollectionNode WRITE
            setDailyPageLoadInfoCollectionNode)

public:
    const QMetaObject *recordMetaObject() const override;

    QString pageTypeKey;
    // Written as one array element with a child for each record, in list order.
    QVector<DailyPageLoadInfo> dailyPageLoadInfoCollection;

    bool operator==(const PageLoadCollectInfo &other) const;
    bool operator!=(const PageLoadCollectInfo &other) const { return !(*this == other); }

private:
    QDomNode pageTypeKeyNode() const;
    void setPageTypeKeyNode(const QDomNode &node);
    QDomNode dailyPageLoadInfoCollectionNode() const;
    void setDailyPageLoadInfoCollectionNode(const QDomNode &node);
};
