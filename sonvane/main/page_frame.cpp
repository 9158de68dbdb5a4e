// The page frame of `main`'s text input and file browser pages.
#include "page_frame.h"

#include "main_state.h"

#include <ce/controls.h>
#include <ce/resource.h>
#include <ce/shell.h>
#include <ce/window.h>

#include <cstdlib>
#include <cstring>

HWND OpenPageWindow(HINSTANCE instance, const WCHAR* className, const WCHAR* title,
                    LRESULT(CALLBACK* procedure)(HWND, UINT, WPARAM, LPARAM)) {
    WNDCLASSW known = {};
    if (!GetClassInfoW(instance, className, &known)) {
        WNDCLASSW wc = {};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = procedure;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, MAKEINTRESOURCE(101));
        wc.hCursor = nullptr;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = className;
        if (RegisterClassW(&wc) == 0) return nullptr;
    }
    HDC screen = GetDC(nullptr);
    int width = GetDeviceCaps(screen, HORZRES);
    int height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    HWND page = CreateWindowExW(0, className, title, WS_VISIBLE, 0, 0, width, height, nullptr,
                                nullptr, instance, nullptr);
    if (page == nullptr) return nullptr;
    SHFullScreen(page, SHFS_HIDETASKBAR);
    ShowWindow(page, SW_SHOWNORMAL);
    UpdateWindow(page);
    return page;
}

HWND CreatePageMenuBar(HWND page, HINSTANCE instance) {
    SHMENUBARINFO info = {};
    info.cbSize = sizeof(info);
    info.hwndParent = page;
    info.dwFlags = SHCMBF_HMENU;
    info.nToolBarId = PAGE_MENU;
    info.hInstRes = instance;
    if (!SHCreateMenuBar(&info)) return nullptr;
    return info.hwndMB;
}

HFONT CreatePageFont() {
    LOGFONTW font = {};
    font.lfHeight = PAGE_FONT_HEIGHT * g_Main.SFy;
    font.lfWeight = PAGE_FONT_WEIGHT;
    std::memcpy(font.lfFaceName, PAGE_FONT_FACE, sizeof(PAGE_FONT_FACE));
    return CreateFontIndirectW(&font);
}

void RunPageLoop(const bool* done) {
    MSG msg;
    while (!*done) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            // The quit belongs to the grid's loop underneath: leave it for that loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void ReturnToOwner(HWND owner) {
    SetForegroundWindow(owner);
    SetFocus(owner);
}

unsigned PageRandom() {
    return static_cast<unsigned>(std::rand());
}
