// OnShellEvent: what `main` does with each event of the grid library.
#include "shell_events.h"

#include "command_dispatch.h"
#include "debug_log.h"
#include "main_state.h"
#include "message_boxes.h"
#include "messages.h"
#include "monitor_requests.h"
#include "system_actions.h"
#include "zuro_binding.h"

#include <ce/threads.h>
#include <ce/window.h>

#include <cstring>

namespace {

// Reads the 32-bit value a payload carries; false when the payload is too short for it.
bool ReadPayloadValue(const void* data, INT size, INT* value) {
    if (data == nullptr || size < static_cast<INT>(sizeof(INT))) return false;
    // Copying the bytes avoids reading an INT through a pointer that may not be aligned for one.
    std::memcpy(value, data, sizeof(INT));
    return true;
}

bool ValidGroup(int group) {
    return group >= 0 && group < SHELL_MAX_GROUPS;
}

bool ValidItem(int item) {
    return item >= 0 && item < SHELL_MAX_ITEMS;
}

INT OnExecuteItem(const void* data, INT size) {
    if (data == nullptr || size < static_cast<INT>(sizeof(ExeciRecord))) return 1;
    ExeciRecord record;
    std::memcpy(&record, data, sizeof(record));
    DebugLog(u"CE_EXECI type=%X group=%d poz=%d", record.type, record.group, record.poz);
    if ((record.type & ZURO_EXECI_ITEM) == 0) return 1;
    // Group and position come from the payload, so both are checked before they go on to the
    // dispatcher.
    if (!ValidGroup(record.group) || !ValidItem(record.poz)) return 1;
    DispatchCommand(record.group, record.poz);
    return 1;
}

INT OnOpenGroup(const void* data, INT size) {
    INT group = 0;
    // A group the document cannot hold is never opened.
    if (!ReadPayloadValue(data, size, &group) || !ValidGroup(group)) return 0;
    return CheckGroupOpen(group) ? 1 : 0;
}

INT OnMonitorNotice(const void* data, INT size) {
    INT value = 0;
    if (!ReadPayloadValue(data, size, &value)) return 1;
    DebugLog(u"--- WM Monitor->Client CE_WNDEXTERNAL Param=%d", value);
    // Only the value 1 asks for a reload; other values are logged and still answered with 1.
    if (value == 1) ReloadMenu();
    return 1;
}

}  // namespace

// The group number indexes the document unchecked, so the caller must have tested its range, as
// OnOpenGroup does with ValidGroup.
bool CheckGroupOpen(int group) {
    const ShellGroup& shellGroup = g_Main.shell.groups[group];
    switch (shellGroup.kind) {
        case GROUP_MENU:
            return true;
        case GROUP_HANDSFREE:
        case GROUP_STEREO: {
            // Either condition is enough. With the switch at 0 and inRange at 0, the user gets the
            // box and the group stays closed.
            if (g_Main.settings.Switch[AutoBluetooth] != 0 || shellGroup.inRange != 0) return true;
            WCHAR title[SHELL_TITLE_CHARS];
            // The box handles messages while it is open, and a ReloadMenu in that time clears the
            // document; the local copy keeps the caption intact.
            std::memcpy(title, shellGroup.title, sizeof(title));
            title[SHELL_TITLE_CHARS - 1] = 0;
            ShowInfo(u"S43", title);
            return false;
        }
        case GROUP_NO_DEVICE:
            if (AskYesNo(u"S44", CAPTION_ACTION_REQUIRED)) {
                // A failure to switch the radio on is reported, but the settings page is still
                // opened.
                if (!BluetoothOn()) ShowError(u"S30");
                if (!OpenBluetoothSettings()) ShowError(u"S45");
            }
            // The group stays closed even after Yes, since its kind in the document has not
            // changed.
            return false;
        default:
            return false;
    }
}

void ReloadMenu() {
    DebugLog(u"Monitor requested refresh.");
    // The document is cleared and refilled in place because the grid library keeps a pointer to
    // this buffer.
    std::memset(&g_Main.shell, 0, sizeof(g_Main.shell));
    int loaded = CFG_LoadShell(g_Main.shellPath, &g_Main.shell);
    DebugLog(u"LoadShell(%s)=%d", g_Main.shellPath, loaded);
    CallZuroCreateShell(&g_ZuroBinding, &g_Main.shell);
    // The message goes out after the new document is handed over, and SendMessageW waits for it to
    // be handled, so the wait cursor stays up until then.
    SendMessageW(g_Main.mainWindow, WM_SHELL_REFRESH, SHELL_REFRESH_IN_PLACE, 0);
    ShowWaitCursor(false);
}

// Only CE_OPENGROUP can be answered with 0, which refuses the opening; the other events get 1 even
// when their payload is rejected.
int OnShellEvent(int code, void* data, int size) {
    switch (code) {
        case CE_EXECI:
            return OnExecuteItem(data, size);
        case CE_SETFOCUS:
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
            // The monitor rebuilds the menu from the current settings and paired devices.
            if (g_Main.appActive) SendToMonitor(g_MonitorMessages.settings, 0, 0);
            return 1;
        case CE_KILLFOCUS:
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
            return 1;
        case CE_OPENGROUP:
            return OnOpenGroup(data, size);
        case SHELL_EVENT_WNDEXTERNAL:
            return OnMonitorNotice(data, size);
        default:
            return 1;
    }
}
