// A device program for the monitor's crash test: it rebuilds, saves and announces the menu over
// and over, as fast as it can, until it is killed.
#include "menu_builder.h"
#include "monitor_state.h"

#include <ce/module.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    InitMonitorStatics();
    for (;;) RefreshContent();
}
