// The static storage of `main` and its initialisation order.
#include "main_state.h"

#include "messages.h"
#include "registry_values.h"

// Holds the shared objects of the process, fills them in dependency order, and saves or resets
// g_Main.
constinit MainState g_Main;
constinit InstallFolder g_InstallFolder = {};
constinit CStrings g_Strings;
constinit MonitorMessages g_MonitorMessages = {};

void InitMainStatics() {
    InitInstallFolder(&g_InstallFolder);
    // The table's path is built from the install folder, which therefore has to be filled in
    // first.
    g_Strings.Load(MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"", u""));
    RegisterMonitorMessages(&g_MonitorMessages);
}

int SaveMainSettings() {
    g_Main.settings.Switch[RestoreDefaults] = 0;
    return SaveConfig(&g_Main.settings, g_Main.settingsPath);
}

void ResetMainState() {
    g_Main = MainState{};
}
