#pragma once

#include <QString>

#include <cstdint>

// Values read from the user's login record through the host account proxy.

// The logged-in user's id; empty when nobody is logged in.
QString currentUserId();

// The logged-in user's session id; empty when nobody is logged in.
QString currentSessionId();

// Whether the record's roaming mode is "auto", in any mix of case.
bool isAutoRoamingMode();

// Free bytes of the drive of the user's cloud cache root; 0 when it is not set or cannot be read.
uint64_t cacheDriveFreeSpace();
