// Internal helpers of the device folder shared by the files, module and system code of libce.
#pragma once

#include <ce/types.h>

#include <string>

namespace ce::device {

// The host path of the device's fs/ folder, symbolic links resolved when it exists.
std::string FsRoot();
// Changes whenever the device root is set again, so cached device state is read afresh.
unsigned RootGeneration();
// The tick count of the installed tick source (milliseconds, wraps at 2^32).
DWORD CurrentTicks();
// Whether a test has installed a fake tick source (which moves only when the test moves it).
bool TicksAreFake();

}  // namespace ce::device
