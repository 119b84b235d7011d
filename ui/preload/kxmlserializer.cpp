#include "ui/preload/kxmlserializer.h"

#include <QDomElement>
#include <QMetaProperty>

namespace {

const char domNodeTypeName[] = "QDomNode";

// The tag a child is matched by; a node that is not an element has none.
QString tagOf(const QDomNode &node)
{
    return node.isElement() ? node.toElement().tagName() : QString();
}

// Properties are read through QVariant, which needs the type known by name.
void registerDomNodeType()
{
    static const int type = qRegisterMetaType<QDomNode>(domNodeTypeName);
    Q_UNUSED(type)
}

} // namespace

const QMetaObject *KXmlSerializer::recordMetaObject() const
{
    return &staticMetaObject;
}

KXmlSerializer::~KXmlSerializer() = default;

QDomNode KXmlSerializer::toXml() const
{
    registerDomNodeType();
    const QMetaObject *meta = recordMetaObject();
    QDomDocument document;
    QDomElement element = document.createElement(QString::fromLatin1(meta->className()));
    const void *gadget = dynamic_cast<const void *>(this);
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (qstrcmp(property.typeName(), domNodeTypeName) != 0)
            continue;
        const QDomNode node = elementOf(property.readOnGadget(gadget).value<QDomNode>());
        if (!node.isNull())
            element.appendChild(document.importNode(node, true));
    }
    document.appendChild(element);
    return document;
}

bool KXmlSerializer::fromXml(QDomNode node)
{
    QDomNode first = node.firstChild();
    if (first.isProcessingInstruction()) {
        node.removeChild(first);
        first = node.firstChild();
    }
    const QString className = QString::fromLatin1(recordMetaObject()->className());
    if (!first.isNull() && first.nodeName() == className) {
        readProperties(first);
        return true;
    }
    if (node.isElement() && node.toElement().tagName() == className) {
        readProperties(node);
        return true;
    }
    return false;
}

bool KXmlSerializer::fromXml(const QByteArray &bytes)
{
    QDomDocument document;
    // A text that fails part way leaves a partial tree behind; nothing of it is used.
    if (!document.setContent(bytes))
        document = QDomDocument();
    return fromXml(document);
}

void KXmlSerializer::readProperties(const QDomNode &parent)
{
    registerDomNodeType();
    const QMetaObject *meta = recordMetaObject();
    void *gadget = dynamic_cast<void *>(this);
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (qstrcmp(property.typeName(), domNodeTypeName) != 0)
            continue;
        const QString name = QString::fromLatin1(property.name());
        // A record's DOM form is a document: its element's tag (a nested record's class name)
        // finds the child too. An element form holds no element, so its inner tag is empty.
        const QDomNode form = property.readOnGadget(gadget).value<QDomNode>();
        const QString innerTag = form.isDocument() ? tagOf(form.toDocument().documentElement())
                                                   : tagOf(form.toElement().firstChildElement());
        for (QDomNode child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
            const QString tag = tagOf(child);
            if (tag == name || tag == innerTag) {
                property.writeOnGadget(gadget, QVariant::fromValue(child));
                break;
            }
        }
    }
}

QDomNode KXmlSerializer::intNode(const QString &name, int value)
{
    return textNode(name, QString::number(value));
}

QDomNode KXmlSerializer::textNode(const QString &name, const QString &value)
{
    // A free element points at the document that made it without keeping it alive: that
    // document must outlive the element, which the caller imports elsewhere. One per thread,
    // since a document is not shared across threads; free elements do not stay in it.
    static thread_local QDomDocument document;
    QDomElement element = document.createElement(name);
    element.appendChild(document.createTextNode(value));
    return element;
}

QDomNode KXmlSerializer::intListNode(const QString &name, const QVector<int> &values)
{
    QDomDocument document;
    QDomElement list = arrayElement(document, name);
    for (int i = 0; i < values.size(); ++i) {
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("type"), QStringLiteral("int"));
        item.setAttribute(QStringLiteral("index"), i);
        item.appendChild(document.createTextNode(QString::number(values.at(i))));
        list.appendChild(item);
    }
    return document;
}

QDomNode KXmlSerializer::nestedNode(const KXmlSerializer &record)
{
    return record.toXml();
}

void KXmlSerializer::readInt(const QDomNode &node, const QString &name, int &value)
{
    if (tagOf(node) == name)
        value = node.toElement().text().toInt();
}

void KXmlSerializer::readText(const QDomNode &node, const QString &name, QString &value)
{
    if (tagOf(node) == name)
        value = node.toElement().text();
}

void KXmlSerializer::readIntList(const QDomNode &node, QVector<int> &values)
{
    values.clear();
    for (QDomElement item = node.firstChildElement(); !item.isNull();
         item = item.nextSiblingElement())
        values.append(item.text().toInt());
}

QDomElement KXmlSerializer::arrayElement(QDomDocument &document, const QString &name)
{
    QDomElement list = document.createElement(name);
    list.setAttribute(QStringLiteral("type"), QStringLiteral("array"));
    document.appendChild(list);
    return list;
}

QDomNode KXmlSerializer::elementOf(const QDomNode &node)
{
    return node.isDocument() ? QDomNode(node.toDocument().documentElement()) : node;
}
