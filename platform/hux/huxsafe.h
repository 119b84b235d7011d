#pragma once

#include <QList>
#include <QString>

// The host's safe shell operations.
namespace hux {
namespace ksafe {

// Opens the folder in the file manager, with the file selected when select is true. This
// stand-in only records the request; tests read the list.
bool exploreTo(const QString &path, bool select);

struct ExploreRecord
{
    QString path;
    bool select = false;
};

QList<ExploreRecord> exploredPaths();
void clearExploredPaths();

} // namespace ksafe
} // namespace hux
