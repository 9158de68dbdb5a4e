// The program file of the monitor: the static initialisation that runs before the entry
// function, and WinMain.
#include "monitor_entry.h"
#include "monitor_state.h"

#include <ce/module.h>
#include <ce/threads.h>

namespace {

// The program folder, the string table and the registered message numbers are ready before
// WinMain runs, in this order.
struct StaticInitialisation {
    StaticInitialisation() { InitMonitorStatics(); }
};
const StaticInitialisation g_StaticInitialisation;

}  // namespace

// The watcher threads are neither stopped nor waited for: the process ends under them.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    ExitProcess(static_cast<UINT>(RunMonitor(instance)));
    return 0;
}
