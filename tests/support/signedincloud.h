#pragma once

#include <QString>

class NuboSimProcess;

// A fresh host home whose logged-in user 1001 is verified or not and whose installation asks for
// the verification, with the cloud-process simulator started on that user (its log kept for the
// test to read).
class SignedInCloud
{
public:
    // seedFolder holds the seed written for the simulator. Empty when it runs; else what failed.
    static QString start(NuboSimProcess &sim, const QString &seedFolder, bool verified);
};
