// The program file of `main`: the static initialisation that runs before the entry function,
// and WinMain.
#include "app_entry.h"
#include "main_state.h"

#include <ce/module.h>

namespace {

// The install folder, the string table and the registered message numbers are ready before
// WinMain runs, in this order.
struct StaticInitialisation {
    StaticInitialisation() { InitMainStatics(); }
};
const StaticInitialisation g_StaticInitialisation;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    return RunMain(instance);
}
