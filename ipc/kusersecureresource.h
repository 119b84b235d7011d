#pragma once

#include <QObject>
#include <QString>

// Where the identity dialog finds its local pages.
class KUserSecureResource : public QObject
{
    Q_OBJECT

public:
    static KUserSecureResource *instance();

    // The error page in the module's "usersecurecenter" page folder.
    QString errorPagePath() const;

private:
    KUserSecureResource() = default;
};
