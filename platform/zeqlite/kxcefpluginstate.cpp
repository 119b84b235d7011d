/*
 * Stores the two given values; a parent, when given, owns the object.
 */
#include "zeqlite/kxcefpluginstate.h"

KxCefPluginState::KxCefPluginState(QObject *parent, int kind, int flags)
    : QObject(parent)
    , pluginKind(kind)
    , pluginFlags(flags)
{ }
