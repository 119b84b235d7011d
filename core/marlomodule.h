#pragma once

#include "win/wintypes.h"

#include <QObject>
#include <QString>

class KHostMessageCallback;

// The module's process-wide object: its handle and folder, its one-time start-up (resource
// package, translation, a user-setting default) and its answers to host messages.
class MarloModule : public QObject
{
    Q_OBJECT

public:
    static MarloModule *instance();

    void setModuleHandle(HMODULE handle);
    HMODULE handle() const { return moduleHandle; }
    bool isInitialized() const { return initialized; }

    // The absolute folder of the file that holds the module (the handle's, else this code's).
    QString moduleDir();
    void installTranslation();
    bool init();

    // The body of the AcceptHostMessage export: 99 answered or not addressed here, 100 refused.
    int acceptHostMessage(const WCHAR *message, KHostMessageCallback *callback);
    int handleHostMessage(const WCHAR *message, KHostMessageCallback *callback);

private:
    MarloModule() = default;

    HMODULE moduleHandle = nullptr;
    bool initialized = false;
};
