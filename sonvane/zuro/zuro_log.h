// The library's own diagnostic log: the file "\SV_Zuro.txt", switched by "EnableDebug" under
// the key the host set, read again at every window creation.
#pragma once

#include <ce/types.h>

// Reads "EnableDebug" from the library's registry key into the switch and points the log at
// the library's file.
void ReadZuroDebugSwitch();
