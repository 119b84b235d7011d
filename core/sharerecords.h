#pragma once

#include <QString>

// The name a share record gets from the host's name and path: the path's file name when the
// name is empty or its suffix differs from the path's, else the name's own last component.
QString repairShareFileName(const QString &name, const QString &path);

// An existing local file outside the user's cloud folders.
bool isLocalShareFile(const QString &path);
