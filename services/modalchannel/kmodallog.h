#pragma once

#include <QString>

// Log lines of the modal-window channel, under one category in the host log.
class KModalLog
{
public:
    static inline const QString logTag = QStringLiteral("KxWindowModal");

    static void write(const QString &text);
    // The cloud setting "modalWindowLog", read once per process.
    static bool activationLogEnabled();
};
