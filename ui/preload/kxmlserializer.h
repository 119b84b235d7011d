#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomNode>
#include <QMetaType>
#include <QString>
#include <QVector>

Q_DECLARE_METATYPE(QDomNode)

// Base of the records that travel as XML: every property of type QDomNode is a field whose
// reading builds the field's DOM form and whose writing takes the field back from an element.
class KXmlSerializer
{
    Q_GADGET

public:
    virtual const QMetaObject *recordMetaObject() const;
    virtual ~KXmlSerializer();

    // A document holding the record's element, named after the record's class.
    QDomNode toXml() const;
    // Fills the record from a document or from the record's element; false when the node holds
    // no element of the record's class (nothing is read then).
    bool fromXml(QDomNode node);
    // Parses the bytes first; text that does not parse gives an empty document.
    bool fromXml(const QByteArray &bytes);

protected:
    static QDomNode intNode(const QString &name, int value);
    static QDomNode textNode(const QString &name, const QString &value);
    static QDomNode intListNode(const QString &name, const QVector<int> &values);
    static QDomNode nestedNode(const KXmlSerializer &record);

    static void readInt(const QDomNode &node, const QString &name, int &value);
    static void readText(const QDomNode &node, const QString &name, QString &value);
    static void readIntList(const QDomNode &node, QVector<int> &values);

    template <typename Record>
    static QDomNode recordListNode(const QString &name, const QVector<Record> &records)
    {
        QDomDocument document;
        QDomElement list = arrayElement(document, name);
        for (const Record &record : records)
            list.appendChild(document.importNode(elementOf(record.toXml()), true));
        return document;
    }

    template <typename Record>
    static void readRecordList(const QDomNode &node, QVector<Record> &records)
    {
        records.clear();
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
            Record record;
            record.fromXml(child);
            records.append(record);
        }
    }

private:
    static QDomElement arrayElement(QDomDocument &document, const QString &name);
    static QDomNode elementOf(const QDomNode &node);
    void readProperties(const QDomNode &parent);
};
