#pragma once

#include <QString>

class FakeNuboPeer;

// The identity gate of the share logics, made to hold for a test.
class IdentityGate
{
public:
    // Turns verification on with the cloud setting levelKey at level 0, lets the peer answer the
    // identity query as verified or not from *verified (read at each query), and asks once;
    // true when the identity service then reports that the user needs to verify.
    static bool requireVerification(
        FakeNuboPeer &peer, const QString &levelKey, const bool *verified);
};
