// The seven exported entry points of "zuro.dll".
#include "zuro.h"

#include "grid_window.h"
#include "zuro_state.h"

#include <ce/window.h>
#include <ce/wstring.h>

#include <algorithm>

extern "C" {

// The factors are 1 or 2 on the handheld; other values are taken as the nearer of the two so
// that every size and step computed from them stays meaningful.
ZURO_EXPORT int Zuro_SetScaleFactor(int SFx, int SFy) {
    g_Zuro.SFx = std::clamp(SFx, 1, 2);
    g_Zuro.SFy = std::clamp(SFy, 1, 2);
    return SFx;
}

ZURO_EXPORT ZuroCallback Zuro_RegisterCallback(ZuroCallback callback) {
    if (callback) g_Zuro.callback = callback;
    return callback;
}

ZURO_EXPORT int Zuro_SetRegistryPath(const WCHAR* path) {
    if (!path) return 0;
    wcsncpy(g_Zuro.registryPath, path, ZURO_REGISTRY_PATH_CHARS - 1);
    g_Zuro.registryPath[ZURO_REGISTRY_PATH_CHARS - 1] = 0;
    return 1;
}

ZURO_EXPORT HWND Zuro_CreateWND(HINSTANCE hostInstance, const WCHAR* className,
                                const WCHAR* title) {
    return CreateGridWindow(hostInstance, className, title);
}

ZURO_EXPORT ShellDocument* Zuro_CreateShell(ShellDocument* document) {
    if (document) g_Zuro.document = document;
    return document;
}

ZURO_EXPORT int Zuro_Loop(void) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

ZURO_EXPORT int Zuro_Destroy(void) {
    if (g_Zuro.window) DestroyWindow(g_Zuro.window);
    g_Zuro.window = nullptr;
    return 1;
}

}  // extern "C"
