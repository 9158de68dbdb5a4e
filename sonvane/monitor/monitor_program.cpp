// The program file of the monitor: the static initialisation that runs before the entry
// function, and WinMain.
#include "monitor_entry.h"
#include "monitor_state.h"

#include <ce/module.h>

namespace {

// The program folder, the string table and the registered message numbers are ready before
// WinMain runs, in this order.
struct StaticInitialisation {
    StaticInitialisation() { InitMonitorStatics(); }
};
const StaticInitialisation g_StaticInitialisation;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    return RunMonitor(instance);
}
