// Primset: run once after installation, it keeps the artwork set that fits the screen as the
// "Items" folder and deletes the other set. It shows no window, reads no arguments and always
// ends with exit code 1.
//
// The program file also carries resources that are never shown (primset_resources.cpp): the
// high-resolution mark, without which the platform would report a scaled-down screen width,
// the strings, the "Help" menu, the menu bar record, the accelerators and the About dialogs.
// Nothing here reads them.
#include "items_installer.h"

#include <ce/files.h>
#include <ce/gdi.h>
#include <ce/module.h>

namespace {

int ScreenWidth() {
    HDC screen = GetDC(nullptr);
    int width = GetDeviceCaps(screen, HORZRES);
    ReleaseDC(nullptr, screen);
    return width;
}

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    WCHAR folder[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, folder, MAX_PATH);
    if (length >= MAX_PATH) length = MAX_PATH - 1;
    DWORD cut = 0;
    for (DWORD i = 0; i < length; ++i) {
        if (folder[i] == u'\\') cut = i + 1;
    }
    folder[cut] = 0;
    // Without a folder the paths below would name the device's root folder; there is nothing
    // to install then.
    if (cut != 0) InstallItems(folder, ScreenWidth());
    return 1;
}
