#pragma once

// Makes the IPC library act as absent (nothing is sent) or present again, for the roads that
// must end when a request cannot be sent.
void setIpcLibraryAbsent(bool absent);
