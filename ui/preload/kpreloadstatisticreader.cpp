#include "ui/preload/kpreloadstatisticreader.h"

#include "ui/preload/kpreloadstatisticmerge.h"
#include "ui/preload/pagecommoninfo.h"

#include <QIODevice>
#include <QXmlStreamReader>

namespace {

const QString rootTag = QStringLiteral("PreloadStatisticCfg");
const QString boundsTag = QStringLiteral("PageCommonInfo");
const QString boundsPropertyTag = QStringLiteral("commonInfo");
const QString entryTag = QStringLiteral("PageLoadCollectInfo");
const QString keyTag = QStringLiteral("pageTypeKey");
const QString daysTag = QStringLiteral("dailyPageLoadInfoCollection");
const QString dayTag = QStringLiteral("DailyPageLoadInfo");
const QString dateTag = QStringLiteral("statisticDate");

QString tagOf(const QDomNode &node)
{
    return node.isElement() ? node.toElement().tagName() : QString();
}

// The date a day's record reads from the node, without reading its samples: the node's first
// child or the node itself is the record's element (a leading declaration is skipped), and the
// date is its first child that is the date's element or no element at all.
QString dateOf(const QDomNode &day)
{
    QDomNode first = day.firstChild();
    if (first.isProcessingInstruction())
        first = first.nextSibling();
    QDomNode record;
    if (!first.isNull() && first.nodeName() == dayTag)
        record = first;
    else if (tagOf(day) == dayTag)
        record = day;
    else
        return QString();
    for (QDomNode child = record.firstChild(); !child.isNull(); child = child.nextSibling()) {
        const QString tag = tagOf(child);
        if (tag == dateTag)
            return child.toElement().text();
        if (tag.isEmpty())
            return QString();
    }
    return QString();
}

} // namespace

KPreloadStatisticReader::KPreloadStatisticReader(
    std::optional<int> maxStatisticDays, const QDate &today)
    : pruning(true)
    , bound(maxStatisticDays)
    , boundSought(!maxStatisticDays)
    , today(today)
{ }

KPreloadStatisticReader::Result KPreloadStatisticReader::read(
    QIODevice *device, QDomDocument *document)
{
    QXmlStreamReader reader(device);
    reader.setNamespaceProcessing(false);
    QDomDocument built;
    // Null at the top: a document made empty gets its content only through itself.
    QDomNode current;
    auto append = [&built, &current](const QDomNode &node) {
        return current.isNull() ? built.appendChild(node) : current.appendChild(node);
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            QDomElement element = built.createElement(reader.qualifiedName().toString());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes)
                element.setAttribute(
                    attribute.qualifiedName().toString(), attribute.value().toString());
            append(element);
            if (pruning && element.tagName() == entryTag) {
                Entry entry;
                entry.element = element;
                entries.append(entry);
            }
            current = element;
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QDomElement element = current.toElement();
            current = current.parentNode();
            if (current.isDocument())
                current = QDomNode();
            onElementClosed(element);
            onChildAdded(element);
            break;
        }
        case QXmlStreamReader::Characters: {
            // The DOM parser drops text that is only white space; so does this one.
            if (reader.isWhitespace())
                break;
            const QString text = reader.text().toString();
            const QDomNode node = reader.isCDATA() ? QDomNode(built.createCDATASection(text))
                                                   : QDomNode(built.createTextNode(text));
            append(node);
            onChildAdded(node);
            break;
        }
        case QXmlStreamReader::Comment: {
            const QDomNode node = append(built.createComment(reader.text().toString()));
            onChildAdded(node);
            break;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            const QDomNode node = append(
                built.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                    reader.processingInstructionData().toString()));
            onChildAdded(node);
            break;
        }
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return Result::Unsupported;
        default:
            break;
        }
    }
    if (reader.hasError())
        return Result::NotXml;
    // A file whose bound came after its days: those days are decided now.
    for (const auto &waiting : qAsConst(undecidedDays)) {
        if (!isOld(waiting.second))
            continue;
        Entry &entry = entries[waiting.first];
        if (entry.hasKey)
            leaveOut(waiting.second);
        else if (!entry.keyKnown)
            entry.oldDays.append(waiting.second);
    }
    undecidedDays.clear();
    *document = built;
    return Result::Parsed;
}

void KPreloadStatisticReader::onElementClosed(const QDomElement &element)
{
    if (!pruning)
        return;
    const QDomNode parent = element.parentNode();
    const QString tag = element.tagName();
    if (boundSought && (tag == boundsTag || tag == boundsPropertyTag) && tagOf(parent) == rootTag
        && parent.parentNode().isDocument()) {
        // The record's own reading of its first bounds element gives the bound it will use.
        PageCommonInfo bounds;
        bounds.fromXml(QDomNode(element));
        bound = bounds.maxStatisticDays;
        boundSought = false;
        return;
    }
    if (tagOf(parent) == daysTag && tagOf(parent.parentNode()) == entryTag) {
        const int entryIndex = entryOf(parent.parentNode().toElement());
        if (entryIndex < 0)
            return;
        Entry &entry = entries[entryIndex];
        if (!bound) {
            undecidedDays.append({ entryIndex, element });
        } else if (isOld(element)) {
            if (entry.hasKey)
                leaveOut(element);
            else if (!entry.keyKnown)
                entry.oldDays.append(element);
        }
    }
    if (tag == entryTag) {
        const int entryIndex = entryOf(element);
        if (entryIndex < 0)
            return;
        // An entry that ends without its key's element has no key: its days all stay.
        Entry &entry = entries[entryIndex];
        entry.keyKnown = true;
        pruneWaitingDays(entry);
    }
}

void KPreloadStatisticReader::onChildAdded(const QDomNode &child)
{
    if (!pruning)
        return;
    const QDomNode parent = child.parentNode();
    if (tagOf(parent) != entryTag)
        return;
    const int entryIndex = entryOf(parent.toElement());
    if (entryIndex < 0)
        return;
    Entry &entry = entries[entryIndex];
    if (entry.keyKnown)
        return;
    // The record takes the first child that is its key's element or no element at all; only
    // the key's element gives it a key.
    const QString tag = tagOf(child);
    if (tag != keyTag && !tag.isEmpty())
        return;
    entry.keyKnown = true;
    entry.hasKey = tag == keyTag && !child.toElement().text().isEmpty();
    pruneWaitingDays(entry);
}

int KPreloadStatisticReader::entryOf(const QDomElement &element) const
{
    // The entry just opened or closed is near the end.
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).element == element)
            return i;
    }
    return -1;
}

bool KPreloadStatisticReader::isOld(const QDomElement &day) const
{
    if (!bound)
        return false;
    return KPreloadStatisticMerge::dayAge(dateOf(day), today) > *bound;
}

void KPreloadStatisticReader::leaveOut(const QDomElement &day)
{
    QDomNode parent = day.parentNode();
    parent.removeChild(day);
    ++leftOut;
}

void KPreloadStatisticReader::pruneWaitingDays(Entry &entry)
{
    if (entry.keyKnown && entry.hasKey) {
        for (const QDomElement &day : qAsConst(entry.oldDays))
            leaveOut(day);
    }
    if (entry.keyKnown)
        entry.oldDays.clear();
}
