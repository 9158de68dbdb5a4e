// The start-up and shutdown order of `main`.
#include "app_entry.h"

#include "debug_log.h"
#include "install_names.h"
#include "main_state.h"
#include "message_boxes.h"
#include "messages.h"
#include "registry_values.h"
#include "scale_factors.h"
#include "shell_events.h"
#include "system_actions.h"
#include "zuro_binding.h"

#include <ce/window.h>
#include <ce/wstring.h>

#include <cstring>

namespace {

// Takes the program from the single-instance check through start-up and the message loop to the
// final save. RunMain fills the shared g_Main step by step, and the library calls go through
// g_ZuroBinding, which therefore has to be bound first and released last. The window is created
// before the settings and the menu are loaded, and the loop is entered only after both. CopyPath
// clears its target and copies at most MAX_PATH - 1 characters, so a longer path is cut but still
// terminated.
void CopyPath(WCHAR (&out)[MAX_PATH], const WCHAR* path) {
    std::memset(out, 0, sizeof(out));
    wcsncpy(out, path, MAX_PATH - 1);
}

}  // namespace

int RunMain(HINSTANCE instance) {
    SetDebugLogFile(MAIN_LOG_FILE);
    ReadDebugSwitch(SONVANE_REGISTRY_KEY);
    DebugLog(u"App starting point.");

    // This comes before any settings are loaded, so a second start leaves without reaching the
    // save at the end.
    HWND running = FindWindowW(MAIN_WND_CLASS, MAIN_WND_TITLE);
    if (running != nullptr) {
        SetForegroundWindow(running);
        return 0;
    }

    g_Main.instance = instance;
    CopyPath(g_Main.settingsPath,
             MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"", SETTINGS_FILE));
    CopyPath(g_Main.shellPath,
             MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"", SHELL_FILE));

    int width = 0;
    int height = 0;
    ReadScreenSize(&width, &height);

    BindZuro(&g_ZuroBinding,
             MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"", ZURO_LIBRARY_FILE));

    // Both factors must be settled here, because they are handed to the library before it creates
    // the window.
    g_Main.SFx = ScaleFactorFor(width, g_Main.SFx);
    g_Main.SFy = ScaleFactorFor(height, g_Main.SFy);
    DebugLog(u"Scale factor: SFx=%d SFy=%d", g_Main.SFx, g_Main.SFy);

    CallZuroSetScaleFactor(&g_ZuroBinding, g_Main.SFx, g_Main.SFy);
    CallZuroRegisterCallback(&g_ZuroBinding, OnShellEvent);
    CallZuroSetRegistryPath(&g_ZuroBinding, SONVANE_REGISTRY_KEY);
    g_Main.mainWindow = CallZuroCreateWND(&g_ZuroBinding, instance, MAIN_WND_CLASS, MAIN_WND_TITLE);

    int loaded = LoadConfig(&g_Main.settings, g_Main.settingsPath);
    DebugLog(u"LoadConfig(%s)=%d", g_Main.settingsPath, loaded);

    // Cleared first, so whatever the loader leaves unfilled is zero when the document goes to the
    // library. A failed load is only logged and start-up continues.
    std::memset(&g_Main.shell, 0, sizeof(g_Main.shell));
    loaded = CFG_LoadShell(g_Main.shellPath, &g_Main.shell);
    DebugLog(u"LoadShell(%s)=%d", g_Main.shellPath, loaded);
    CallZuroCreateShell(&g_ZuroBinding, &g_Main.shell);

    DebugLog(u"MAIN: main wnd=%X", reinterpret_cast<uintptr_t>(g_Main.mainWindow));
    // Without a grid window there is nobody to refresh.
    if (g_Main.mainWindow != nullptr) {
        SendMessageW(g_Main.mainWindow, WM_SHELL_REFRESH, SHELL_REFRESH_TOP, 0);
    }

    DebugLog(u"MAIN: app active.");
    g_Main.appActive = true;

    if (g_Main.settings.Switch[AutoBluetooth] != 0) {
        DebugLog(u"MAIN: Apply Autobluetooth");
        // A failure is reported to the user but does not stop the program.
        if (!BluetoothOn()) ShowError(u"S30", CAPTION_AUTO_BLUETOOTH);
    }

    // Without a window the loop would wait for a quit that never comes.
    if (g_Main.mainWindow != nullptr) CallZuroLoop(&g_ZuroBinding);

    int saved = SaveMainSettings();
    DebugLog(u"EXIT: SaveConfig(%s)=%d", g_Main.settingsPath, saved);

    DebugLog(u"EXIT: Free resources");
    // Destroying still goes through the binding, so it has to come before UnbindZuro.
    CallZuroDestroy(&g_ZuroBinding);
    UnbindZuro(&g_ZuroBinding);

    DebugLog(u"EXIT: done.");
    return 1;
}
