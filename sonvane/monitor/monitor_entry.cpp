// The start-up order of the monitor, its message loop and its shutdown.
#include "monitor_entry.h"

#include "call_automation.h"
#include "client_requests.h"
#include "debug_log.h"
#include "menu_builder.h"
#include "messages.h"
#include "monitor_state.h"
#include "registry_values.h"
#include "sound_slots.h"
#include "status_watchers.h"
#include "telephony_binding.h"

#include <ce/controls.h>
#include <ce/gdi.h>
#include <ce/window.h>

namespace {

bool RegisterMonitorClass(HINSTANCE instance) {
    WNDCLASSW existing{};
    if (GetClassInfoW(instance, MONITOR_WND_CLASS, &existing)) return true;
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MonitorWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = MONITOR_WND_CLASS;
    return RegisterClassW(&wc) != 0;
}

void LoadSounds() {
    DebugLog(u"Loading resources.");
    for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot) {
        const int loaded =
            LoadSoundSlot(MakeModulePath(&g_InstallFolder, SOUNDS_FOLDER, SOUND_FILES[slot]), slot);
        DebugLog(u"%s %d", SOUND_FILES[slot], loaded);
    }
}

// The telephony library's line; false when the device has no usable phone line.
bool StartTelephonyLine() {
    DebugMode(g_Monitor.debugSwitch != 0 ? 1 : 0);
    if (NetworkInit(g_Monitor.instance) != 0) {
        ReleaseTelephony();
        DebugLog(u"Error using the network, does this device have a phone module?");
        return false;
    }
    SetNetworkEventCallback(OnNetworkEvent);
    return true;
}

int RunMessageLoop() {
    MSG msg{};
    int exitCode = 0;
    while (g_Monitor.quit.load() == 0) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            exitCode = static_cast<int>(msg.wParam);
            break;
        }
        // A failed get (-1) means the platform link is gone: nothing more will arrive.
        if (got < 0) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return exitCode;
}

}  // namespace

int RunMonitor(HINSTANCE instance) {
    g_Monitor.instance = instance;
    g_Monitor.debugSwitch = ReadDebugSwitch(SONVANE_REGISTRY_KEY);
    SetDebugLogFile(DEBUG_LOG_FILE_MONITOR);

    if (FindWindowW(MONITOR_WND_CLASS, MONITOR_WND_TITLE) != nullptr) return 0;
    if (!RegisterMonitorClass(instance)) return 0;
    g_Monitor.window = CreateWindowExW(0, MONITOR_WND_CLASS, MONITOR_WND_TITLE, WS_BORDER, 0, 0, 0,
                                       0, nullptr, nullptr, instance, nullptr);
    if (g_Monitor.window == nullptr) return 0;
    DebugLog(u"Monitor window created [0x%X]", reinterpret_cast<uintptr_t>(g_Monitor.window));

    LoadSounds();

    if (BindTelephony(MakeModulePath(&g_InstallFolder, u"", TELEPHONY_LIBRARY_FILE)) != 0) {
        DebugLog(u"%s", MONITOR_MISSING_LIBRARY_TEXT);
        MessageBoxW(nullptr, MONITOR_MISSING_LIBRARY_TEXT, MONITOR_BOX_CAPTION, MONITOR_BOX_FLAGS);
        FreeSoundSlots();
        return 0;
    }
    const bool lineStarted = StartTelephonyLine();

    StartStatusWatchers();
    RefreshContent();
    const int exitCode = RunMessageLoop();

    DebugLog(u"Phone component terminated.");
    if (lineStarted) {
        NetworkDeinit();
        ReleaseTelephony();
    }
    // Freed only once the library's event thread has ended: an event delivered during the
    // shutdown may still play a sound.
    FreeSoundSlots();
    DebugLog(u"Monitor terminated.");
    return exitCode;
}
