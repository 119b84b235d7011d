/*
 * Joins the common bounds and the per-page histories into one record that can be compared and
 * travels as XML. The base class reaches both through the properties, and the nested records
 * convert themselves in turn.
 */
#pragma once

#include "ui/preload/kxmlserializer.h"
#include "ui/preload/pagecommoninfo.h"
#include "ui/preload/pageloadcollectinfo.h"

// The root record of the preload statistics file.
class PreloadStatisticCfg : public KXmlSerializer
{
    Q_GADGET
    Q_PROPERTY(QDomNode commonInfo READ commonInfoNode WRITE setCommonInfoNode)
    Q_PROPERTY(QDomNode PageLoadInfoCollection READ pageLoadInfoCollectionNode WRITE
            setPageLoadInfoCollectionNode)

public:
    const QMetaObject *recordMetaObject() const override;

    PageCommonInfo commonInfo;
    // The property and the XML tag share this spelling; with another tag, lists already written
    // would no longer be found.
    QVector<PageLoadCollectInfo> PageLoadInfoCollection;

    bool operator==(const PreloadStatisticCfg &other) const;
    bool operator!=(const PreloadStatisticCfg &other) const { return !(*this == other); }

private:
    QDomNode commonInfoNode() const;
    void setCommonInfoNode(const QDomNode &node);
    QDomNode pageLoadInfoCollectionNode() const;
    void setPageLoadInfoCollectionNode(const QDomNode &node);
};
