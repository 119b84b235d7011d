#pragma once

#include <QString>

class KPreloadStrategy;
class KPreloadTaskManager;

// The per-page-key strategies and task managers live in maps on the application object's
// dynamic properties, so that every copy of the module in the process shares them.

// Gets or creates; null without an application object, for an empty key, an empty map or a
// dead entry.
KPreloadStrategy *getPreloadStrategy(const QString &pageKey);
KPreloadTaskManager *getPreloadTaskManager(const QString &pageKey);

// The host's function switch "CefPreLoadStrategyOpen" (default on), read once per process.
bool isCefPreLoadStrategyOpen();
