// The requests of the clients, answered on the monitor's main thread.
#include "client_requests.h"

#include "audio_routing.h"
#include "debug_log.h"
#include "link_control.h"
#include "menu_builder.h"
#include "messages.h"
#include "monitor_state.h"
#include "program_start.h"

#include <ce/shell.h>
#include <ce/system.h>
#include <ce/window.h>

#include <cstring>

namespace {

// The shell's record of the window's activation.
SHACTIVATEINFO g_ActivateInfo = {};

// What a set request names, copied out of g_Shell so that a refresh during the request (from
// a watcher, or from the request itself) cannot change it under the request's feet.
struct NamedService {
    WCHAR device[SHELL_TITLE_CHARS];
    WCHAR address[SHELL_ADDRESS_CHARS];
    WCHAR service[SHELL_TITLE_CHARS];
};

// The indexes come from another process. One outside the record (group 10 or more, item 19 or
// more) names nothing: the texts stay empty, so the automatic connect finds no address and the
// log shows that nothing was named; the switch itself does not depend on the indexes and goes
// ahead. Indexes inside the record but past the groups or items in use read zero-filled,
// empty fields.
bool ResolveServiceItem(int group, int item, NamedService* named) {
    std::memset(named, 0, sizeof(*named));
    if (group >= SHELL_MAX_GROUPS || item >= SHELL_MAX_ITEMS) return false;
    RefreshLockGuard guard;
    const ShellGroup& shellGroup = g_Shell.groups[group];
    std::memcpy(named->device, shellGroup.title, sizeof(named->device));
    std::memcpy(named->address, shellGroup.address, sizeof(named->address));
    std::memcpy(named->service, shellGroup.items[item].title, sizeof(named->service));
    // The document is built here and always zero-terminated; the copies stay so regardless.
    named->device[SHELL_TITLE_CHARS - 1] = 0;
    named->address[SHELL_ADDRESS_CHARS - 1] = 0;
    named->service[SHELL_TITLE_CHARS - 1] = 0;
    return true;
}

bool RefreshIsDue() {
    return GetTickCount() - g_Monitor.lastRefreshTime.load() > FORCED_REFRESH_AFTER_MS;
}

void StartAutoexecuteProgram(bool stereo) {
    const SettingsRecord settings = CurrentSettings();
    if (settings.Switch[Autoexecute] == 0) return;
    WCHAR program[SETTING_TEXT_CHARS] = {};
    GetSettingText(&settings, Autoexecute, program, SETTING_TEXT_CHARS);
    if (stereo) {
        DebugLog(u"+Autoexecute[%s] A2DP Play.", program);
    } else {
        DebugLog(u"+Autoexecute[%s] Mono Play.", program);
    }
    RunProgram(program, u"");
}

}  // namespace

LRESULT HandleSetRequest(bool stereo, WPARAM wParam, LPARAM lParam) {
    const int group = ServiceGroupOf(lParam);
    const int item = ServiceItemOf(lParam);
    NamedService named;
    const bool inDocument = ResolveServiceItem(group, item, &named);
    if (stereo) {
        DebugLog(
            u"\n--- WM Client->Monitor WM_A2DP_SET(%d), item=(%d,%d)\nDevice:[%s] "
            u"Address:[%s] Service:[%s]",
            wParam, group, item, named.device, named.address, named.service);
    } else {
        DebugLog(
            u"\n--- WM Client->Monitor WM_MONO_SET(%d), item=(%d,%d)\nDevice:[%s] "
            u"Address:[%s] Service:[%s]",
            wParam, group, item, named.device, named.address, named.service);
    }
    if (!inDocument) DebugLog(u"ERR: item (%d,%d) is outside the menu.", group, item);

    // Only wParam 1 connects and switches on; 0 switches off and disconnects; any other value
    // switches off and leaves the connections alone.
    const bool on = RequestSwitchesOn(wParam);
    if (CurrentSettings().Switch[AutoBluetooth] != 0 && wParam == 1) {
        DebugLog(u"Auto Bluetooth on: connect to headset.");
        CO_ConnectHeadset(named.address);
    }

    const int switched = stereo ? CO_SetA2DP(on ? 1 : 0) : CO_SetMono(on ? 1 : 0);
    std::atomic<BYTE>& status = stereo ? A2DP_Status : MONO_Status;
    if (switched) {
        status = on ? 1 : 0;
        if (stereo) {
            DebugLog(u"A2DP_Status updated: %d", status.load());
        } else {
            DebugLog(u"MONO_Status updated: %d", status.load());
        }
        if (RefreshIsDue()) {
            DebugLog(u"Forced refresh required.");
            RefreshContent();
        }
    }

    if (CurrentSettings().Switch[AutoBluetooth] != 0 && wParam == 0) {
        DebugLog(u"Auto Bluetooth on: disconnect from headset.");
        CO_CloseActiveConnections();
    }
    DebugLog(u"RES [%d] ", status.load());
    if (status.load() == 1) StartAutoexecuteProgram(stereo);
    return switched ? 1 : 0;
}

LRESULT CALLBACK MonitorWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Registered numbers are never 0; a name the platform refused to register matches nothing.
    auto is = [msg](UINT registered) { return registered != 0 && msg == registered; };
    if (is(g_Messages.a2dpSet)) return HandleSetRequest(true, wParam, lParam);
    if (is(g_Messages.monoSet)) return HandleSetRequest(false, wParam, lParam);
    if (is(g_Messages.a2dpGet)) {
        const BYTE status = A2DP_Status.load();
        DebugLog(u"--- WM Client->Monitor WM_A2DP_GET(return %d)", status);
        return status;
    }
    if (is(g_Messages.monoGet)) {
        const BYTE status = MONO_Status.load();
        DebugLog(u"--- WM Client->Monitor WM_MONO_GET(return %d)", status);
        return status;
    }
    if (is(g_Messages.settings)) {
        DebugLog(u"--- WM Client->Monitor WM_SETTINGs");
        RefreshContent();
        return 1;
    }
    if (is(g_Messages.plugSet)) {
        DebugLog(u"--- WM Client->Monitor WMM_PLUGINWND_SET [0x%X]", wParam);
        // Only ever used as the target of the refresh notice; a handle that is not a window
        // makes that send answer 0.
        g_Monitor.todayWindow = reinterpret_cast<HWND>(wParam);
        return 1;
    }
    switch (msg) {
        case WM_CREATE:
            std::memset(&g_ActivateInfo, 0, sizeof(g_ActivateInfo));
            g_ActivateInfo.cbSize = sizeof(g_ActivateInfo);
            return 0;
        case WM_DESTROY:
            g_Monitor.quit = 1;
            PostQuitMessage(0);
            return 0;
        case WM_ACTIVATE:
            SHHandleWMActivate(hwnd, wParam, lParam, &g_ActivateInfo, 0);
            return 0;
        case WM_SETTINGCHANGE:
            SHHandleWMSettingChange(hwnd, wParam, lParam, &g_ActivateInfo);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
