#pragma once

#include <QString>

// What the dialog's status line shows for an upload or link error: a text, an optional upgrade
// link and a tail, and the same as rich text.
class KShare19ErrorReport
{
public:
    // userType is the member type (below 40 the upgrade is offered); driveName fills "%1".
    static KShare19ErrorReport forCode(
        int code, const QString &message, int userType, const QString &driveName);

    // Every part is escaped; only the report's own markup is rich text.
    QString html() const;

    QString text;
    QString linkKey;
    QString linkText;
    QString tail;
};
