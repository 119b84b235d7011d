#pragma once

#include <QString>

// One person a link is shared with, or one member of the document's group.
struct KShareLinkMember
{
    QString id;
    QString name;
    QString avatarUrl;
    // "read" or "write"; empty for group members.
    QString permission;
};
