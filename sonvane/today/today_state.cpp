// The static storage of the Today item and its initialisation order.
#include "today_state.h"

constinit TodayItemState g_Today;
constinit InstallFolder g_InstallFolder = {};
constinit CStrings g_Strings;
constinit MonitorMessages g_MonitorMessages = {};

void InitTodayStatics() {
    InitInstallFolder(&g_InstallFolder);
    g_Strings.Load(MakeInstallPath(&g_InstallFolder, TODAY_REGISTRY_KEY, u"", u""));
    RegisterMonitorMessages(&g_MonitorMessages);
}

void ResetTodayState() {
    g_Today = TodayItemState{};
}
