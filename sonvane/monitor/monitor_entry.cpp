// The start-up and shutdown order of the monitor.
#include "monitor_entry.h"

#include "call_automation.h"
#include "client_requests.h"
#include "debug_log.h"
#include "install_folder.h"
#include "menu_builder.h"
#include "monitor_state.h"
#include "registry_values.h"
#include "sound_slots.h"
#include "status_watchers.h"
#include "telephony_binding.h"

#include <ce/controls.h>
#include <ce/gdi.h>
#include <ce/window.h>

namespace {

// The class's styles: redraw on horizontal and vertical size changes.
constexpr UINT MONITOR_CLASS_STYLE = CS_HREDRAW | CS_VREDRAW;

bool RegisterMonitorClass(HINSTANCE instance) {
    WNDCLASSW existing = {};
    if (GetClassInfoW(instance, MONITOR_WND_CLASS, &existing)) return true;
    WNDCLASSW wndClass = {};
    wndClass.style = MONITOR_CLASS_STYLE;
    wndClass.lpfnWndProc = MonitorWndProc;
    wndClass.hInstance = instance;
    wndClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wndClass.lpszClassName = MONITOR_WND_CLASS;
    return RegisterClassW(&wndClass) != 0;
}

void LoadSounds() {
    DebugLog(u"Loading resources.");
    for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot) {
        const int loaded =
            LoadSoundSlot(MakeModulePath(&g_InstallFolder, SOUND_FOLDER, SOUND_FILES[slot]), slot);
        DebugLog(u"%s %d", SOUND_FILES[slot], loaded);
    }
}

// Binds the telephony library and starts its line. False when the library cannot be bound: the
// monitor cannot run without it. A device without a phone line runs on without call
// automation; *phone says whether the line is up.
bool StartTelephony(HINSTANCE instance, bool* phone) {
    *phone = false;
    if (BindTelephony(MakeModulePath(&g_InstallFolder, u"", TELEPHONY_LIBRARY_FILE)) != 0) {
        DebugLog(u"%s", TELEPHONY_MISSING_TEXT);
        MessageBoxW(nullptr, TELEPHONY_MISSING_TEXT, TELEPHONY_MISSING_CAPTION,
                    MB_ICONSTOP | MB_TOPMOST);
        return false;
    }
    DebugMode(g_Monitor.debugSwitch != 0 ? 1 : 0);
    if (NetworkInit(instance) != 0) {
        ReleaseTelephony();
        DebugLog(u"Error using the network, does this device have a phone module?");
        return true;
    }
    SetNetworkEventCallback(OnNetworkEvent);
    *phone = true;
    return true;
}

// The loop ends at the quit message, or once the window's destruction set the quit flag (it
// posted the quit message too, whose code, 0, is the program's). A failed get (the device's
// server gone) ends it as well rather than spinning.
int RunMessageLoop() {
    MSG msg = {};
    while (g_Monitor.quit.load() == 0) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got < 0) return 0;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace

int RunMonitor(HINSTANCE instance) {
    g_Monitor.instance = instance;
    g_Monitor.debugSwitch = ReadDebugSwitch(SONVANE_REGISTRY_KEY);
    SetDebugLogFile(DEBUG_LOG_FILE_MONITOR);

    if (FindWindowW(MONITOR_WND_CLASS, MONITOR_WND_TITLE) != nullptr) return 0;
    if (!RegisterMonitorClass(instance)) return 0;
    HWND window =
        CreateWindowExW(0, MONITOR_WND_CLASS, MONITOR_WND_TITLE, WS_BORDER, 0, 0, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 0;
    g_Monitor.window = window;
    DebugLog(u"Monitor window created [0x%X]", reinterpret_cast<uintptr_t>(window));

    LoadSounds();
    bool phone = false;
    if (!StartTelephony(instance, &phone)) {
        FreeSoundSlots();
        return 0;
    }

    StartStatusWatchers();
    RefreshContent();
    const int exitCode = RunMessageLoop();

    FreeSoundSlots();
    DebugLog(u"Phone component terminated.");
    if (phone) {
        NetworkDeinit();
        ReleaseTelephony();
    }
    DebugLog(u"Monitor terminated.");
    return exitCode;
}
