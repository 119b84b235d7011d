#pragma once

#include "ui/preload/kxmlserializer.h"

// One day of a page's samples.
class DailyPageLoadInfo : public KXmlSerializer
{
    Q_GADGET
    Q_PROPERTY(QDomNode statisticDate READ statisticDateNode WRITE setStatisticDateNode)
    Q_PROPERTY(QDomNode processStartLoadPageCollection READ processStartLoadPageCollectionNode WRITE
            setProcessStartLoadPageCollectionNode)
    Q_PROPERTY(QDomNode pageLoadIntervalCollection READ pageLoadIntervalCollectionNode WRITE
            setPageLoadIntervalCollectionNode)

public:
    const QMetaObject *recordMetaObject() const override;

    // "yyyy-MM-dd".
    QString statisticDate;
    // Request samples: ms from the preload start-up to the page's first request in a run.
    QVector<int> processStartLoadPageCollection;
    // Load samples: ms a preloaded container took to load the page.
    QVector<int> pageLoadIntervalCollection;

    bool operator==(const DailyPageLoadInfo &other) const;
    bool operator!=(const DailyPageLoadInfo &other) const { return !(*this == other); }

private:
    QDomNode statisticDateNode() const;
    void setStatisticDateNode(const QDomNode &node);
    QDomNode processStartLoadPageCollectionNode() const;
    void setProcessStartLoadPageCollectionNode(const QDomNode &node);
    QDomNode pageLoadIntervalCollectionNode() const;
    void setPageLoadIntervalCollectionNode(const QDomNode &node);
};
