#pragma once

#include <QString>

// A fresh host home for dialog tests: emptied, drawn at scale 1, with user "u-7" logged in.
class SignedInHome
{
public:
    // False when the login record could not be written.
    static bool reset(const QString &sessionId = QString());
};
