#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The host's data-collection object. The host makes one; while it lives it is instance().
// Every posted event is kept in a process-wide list (for tests) and written as one log line.
class KDcInfoC
{
public:
    struct Event
    {
        QString name;
        QHash<QString, QString> fields;
        int arg1 = 0;
        int arg2 = 0;
        int probability = 0;
        bool flag = false;
    };

    KDcInfoC();
    ~KDcInfoC();
    KDcInfoC(const KDcInfoC &) = delete;
    KDcInfoC &operator=(const KDcInfoC &) = delete;

    // The live object, or null while the host has none.
    static KDcInfoC *instance();

    // The meaning of the two numbers, the probability and the flag is the host's; they are kept.
    void postGeneralEvent(const QString &eventName, const QHash<QString, QString> &fields, int arg1,
        int arg2, int probability, bool flag);

    static QList<Event> postedEvents();
    static void clearPostedEvents();
};
