#pragma once

#include <QDate>
#include <QDomDocument>
#include <QDomElement>
#include <QVector>

#include <optional>

class QIODevice;

// Builds the statistics file's document while the file streams in, leaving out every day older
// than the bound in an entry that has a page key: the merge and the learnt delay drop exactly
// those days, so the memory a read costs follows the days kept, not the file's size.
class KPreloadStatisticReader
{
public:
    enum class Result {
        Parsed,
        // Not well-formed XML: the caller reads nothing, as from a text that does not parse.
        NotXml,
        // A document type or an unresolved entity: the caller parses the file whole instead.
        Unsupported,
    };

    // Keeps every day.
    KPreloadStatisticReader() = default;
    // Leaves out the old days; the bound in days, none: the file's own, from its bounds record.
    KPreloadStatisticReader(std::optional<int> maxStatisticDays, const QDate &today);

    [[nodiscard]] Result read(QIODevice *device, QDomDocument *document);
    int daysLeftOut() const { return leftOut; }

private:
    // An entry of one page key, open or closed, with the old days that wait until its key is
    // known (the key may follow the days).
    struct Entry
    {
        QDomElement element;
        bool keyKnown = false;
        bool hasKey = false;
        QVector<QDomElement> oldDays;
    };

    void onElementClosed(const QDomElement &element);
    void onChildAdded(const QDomNode &child);
    int entryOf(const QDomElement &element) const;
    bool isOld(const QDomElement &day) const;
    void leaveOut(const QDomElement &day);
    void pruneWaitingDays(Entry &entry);

    bool pruning = false;
    std::optional<int> bound;
    bool boundSought = false;
    QDate today;
    QVector<Entry> entries;
    // Days met while the file's bound was not read yet, with the entry they belong to.
    QVector<QPair<int, QDomElement>> undecidedDays;
    int leftOut = 0;
};
