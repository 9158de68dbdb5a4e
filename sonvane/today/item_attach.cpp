// Process and thread attach and detach of the Today item.
#include "item_attach.h"

#include "debug_log.h"
#include "install_names.h"
#include "item_window.h"
#include "messages.h"
#include "registry_values.h"
#include "scale_factors.h"
#include "today_state.h"

#include <ce/gdi.h>
#include <ce/module.h>
#include <ce/shell.h>
#include <ce/system.h>
#include <ce/window.h>
#include <ce/wstring.h>

namespace {

// Prepares what the Today item needs before its window is made and releases it when the library is
// unloaded. Process attach fills g_Today with the module handle, scale factors, file paths and
// pictures, and registers the window class that InitializeCustomItem later creates. The window
// code loads its files from those paths and the drawing code uses the pictures. An entry's place
// in this table is its slot number.
constexpr const WCHAR* kPictureFiles[TODAY_PICTURES_USED] = {
    u"icon.gif", u"011.gif", u"008.gif", u"007.gif", u"010.gif", u"009.gif", u"005.gif"};

// A path cut to 259 characters, so that it keeps its terminating zero.
void CopyPath(WCHAR (&out)[MAX_PATH], const WCHAR* path) {
    // wcsncpy writes no zero when the source has 259 or more characters, so the last element is
    // set separately.
    wcsncpy(out, path, MAX_PATH - 1);
    out[MAX_PATH - 1] = 0;
}

void LoadPictures() {
    for (int slot = 0; slot < TODAY_PICTURES_USED; ++slot) {
        // A file that cannot be loaded leaves a null slot, which drawing skips and FreePictures
        // passes over.
        g_Today.pictures.slot[slot] = SHLoadImageFile(
            MakeInstallPath(&g_InstallFolder, TODAY_REGISTRY_KEY, u"Items", kPictureFiles[slot]));
    }
}

void FreePictures() {
    for (HBITMAP& picture : g_Today.pictures.slot) {
        if (picture != nullptr) DeleteObject(picture);
        // Clearing the slot keeps a second call from deleting the same bitmap again.
        picture = nullptr;
    }
}

BOOL ProcessAttach(HINSTANCE module) {
    ReadDebugSwitch(TODAY_REGISTRY_KEY);
    SetDebugLogFile(DEBUG_LOG_FILE_TODAY);
    g_Today.g_hInst = module;
    DebugLog(u"DLL_PROCESS_ATTACH g_hInst=0x%X", reinterpret_cast<uintptr_t>(module));

    // A class left by an earlier load of the library is removed first.
    UnregisterClassW(TPLUGIN_WND_CLASS, module);
    WNDCLASSW windowClass = {};
    // The window is created with size 0 x 0 and sized later by the Today screen; these styles make
    // a change of width or height repaint all of it.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = TodayItemWndProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = TPLUGIN_WND_CLASS;
    const bool registered = RegisterClassW(&windowClass) != 0;
    DebugLog(u"RegisterClass:%d", static_cast<int>(registered));

    // Sizes outside the list leave the factors at 0: the item then has no height.
    int width = 0;
    int height = 0;
    ReadScreenSize(&width, &height);
    g_Today.SFx = ScaleFactorFor(width, 0);
    g_Today.SFy = ScaleFactorFor(height, 0);

    OSVERSIONINFOW version = {};
    // GetVersionExW needs the structure's size filled in before the call.
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExW(&version);
    DebugLog(u"Version: maj=%d min=%d", static_cast<int>(version.dwMajorVersion),
             static_cast<int>(version.dwMinorVersion));

    CopyPath(g_Today.configPath,
             MakeInstallPath(&g_InstallFolder, TODAY_REGISTRY_KEY, u"", SETTINGS_FILE));
    CopyPath(g_Today.shellPath,
             MakeInstallPath(&g_InstallFolder, TODAY_REGISTRY_KEY, u"", SHELL_FILE));
    LoadPictures();
    // A failed registration is reported only here, after the paths and pictures have been set up.
    return registered ? TRUE : FALSE;
}

void ProcessDetach() {
    DebugLog(u"DLL_PROCESS_DETACH");
    FreePictures();
    UnregisterClassW(TPLUGIN_WND_CLASS, g_Today.g_hInst);
}

}  // namespace

const WCHAR* TodayPictureFile(int slot) {
    return slot >= 0 && slot < TODAY_PICTURES_USED ? kPictureFiles[slot] : nullptr;
}

BOOL TodayDllMain(HINSTANCE module, DWORD reason) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            return ProcessAttach(module);
        case DLL_PROCESS_DETACH:
            ProcessDetach();
            return TRUE;
        case DLL_THREAD_ATTACH:
            DebugLog(u"DLL_THREAD_ATTACH");
            return TRUE;
        case DLL_THREAD_DETACH:
            DebugLog(u"DLL_THREAD_DETACH");
            return TRUE;
        default:
            return TRUE;
    }
}
