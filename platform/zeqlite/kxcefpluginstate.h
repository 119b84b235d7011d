#pragma once

#include <QObject>

// The host's web-plugin state of a window; web views are built for a window once it exists.
// This host keeps the two values it is made with and does nothing else with them.
class KxCefPluginState : public QObject
{
    Q_OBJECT

public:
    KxCefPluginState(QObject *parent, int kind, int flags);

    int kind() const { return pluginKind; }
    int flags() const { return pluginFlags; }

private:
    int pluginKind = 0;
    int pluginFlags = 0;
};
