// The static storage of `main` and its initialisation order.
#include "main_state.h"

#include "messages.h"
#include "registry_values.h"

#include <ce/window.h>

constinit MainState g_Main;
constinit InstallFolder g_InstallFolder = {};
constinit CStrings g_Strings;
constinit MonitorMessages g_MonitorMessages = {};

void InitMainStatics() {
    InitInstallFolder(&g_InstallFolder);
    g_Strings.Load(MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"", u""));
    g_MonitorMessages.a2dpSet = RegisterWindowMessageW(MSG_A2DP_SET);
    g_MonitorMessages.monoSet = RegisterWindowMessageW(MSG_MONO_SET);
    g_MonitorMessages.a2dpGet = RegisterWindowMessageW(MSG_A2DP_GET);
    g_MonitorMessages.monoGet = RegisterWindowMessageW(MSG_MONO_GET);
    g_MonitorMessages.settings = RegisterWindowMessageW(MSG_SETTINGS);
}

void ResetMainState() {
    g_Main = MainState{};
}
