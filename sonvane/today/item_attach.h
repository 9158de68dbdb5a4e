// The Today item's library entry: what happens when the Today screen's process loads and
// unloads the library (the log switch, the window class, the scale factors, the paths and the
// pictures) and when its threads start and end.
#pragma once

#include <ce/types.h>

// The body of the library's DllMain: process attach (1, or 0 when the window class cannot be
// registered), process detach, thread attach and detach (each 1).
BOOL TodayDllMain(HINSTANCE module, DWORD reason);

// The picture files of the slots, in the "Items" folder of the install folder.
const WCHAR* TodayPictureFile(int slot);
