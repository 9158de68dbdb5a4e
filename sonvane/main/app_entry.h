// Start-up and shutdown of `main`: single instance, paths, scale factors, the grid library,
// settings and menu, the optional Bluetooth switch-on, the grid's message loop, and the save of
// the settings at the end.
#pragma once

#include <ce/types.h>

// The program entry after static initialisation: 0 when another instance was found (it is
// brought to the front), else 1 after a normal run.
int RunMain(HINSTANCE instance);

inline constexpr WCHAR MAIN_LOG_FILE[] = u"\\SV_ZuroClient.txt";
