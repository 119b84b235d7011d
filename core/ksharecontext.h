#pragma once

#include <QString>

// What the share dialogs need to know of the running request and of the cloud switches, kept
// below the dialogs so that they never reach up to the set-up object that fills it.
class KShareContext
{
public:
    static KShareContext *instance();

    // False until the set-up object exists; readers then answer their failure.
    bool isFilled() const { return filled; }
    void markFilled() { filled = true; }

    QString appName() const { return hostAppName; }
    void setAppName(const QString &name) { hostAppName = name; }

    bool addMobileDeviceEmergencySwitch() const { return addMobileDeviceSwitch; }
    bool crossAccountTransferEnabled() const { return crossAccountTransferSwitch; }

    // Written by the set-up object's feature-switch reader.
    bool addMobileDeviceSwitch = false;
    bool crossAccountTransferSwitch = false;

private:
    KShareContext() = default;

    bool filled = false;
    QString hostAppName;
};
