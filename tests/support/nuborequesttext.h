#pragma once

#include "support/fakenubopeer.h"

#include <QString>
#include <QStringList>

// Requests as the cloud process sees them, written as text for comparing in tests.
class NuboRequestText
{
public:
    // The remote method, then its arguments: the "k=v" entries of a generic request's map in
    // key order, the texts of a string-list request.
    static QString of(const FakeNuboPeer &peer, const FakeNuboPeer::Request &request);
    // Every request the peer has seen, in order.
    static QStringList all(const FakeNuboPeer &peer);
};
