// Registering the message names shared by the monitor and its clients.
#include "messages.h"

#include <ce/window.h>

void RegisterMonitorMessages(MonitorMessages* messages) {
    messages->a2dpSet = RegisterWindowMessageW(MSG_A2DP_SET);
    messages->monoSet = RegisterWindowMessageW(MSG_MONO_SET);
    messages->a2dpGet = RegisterWindowMessageW(MSG_A2DP_GET);
    messages->monoGet = RegisterWindowMessageW(MSG_MONO_GET);
    messages->settings = RegisterWindowMessageW(MSG_SETTINGS);
    messages->plugSet = RegisterWindowMessageW(MSG_PLUG_SET);
}
