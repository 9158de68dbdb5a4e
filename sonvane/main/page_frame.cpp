// The page frame of `main`'s text input and file browser pages.
#include "page_frame.h"

#include "main_state.h"

#include <ce/controls.h>
#include <ce/resource.h>
#include <ce/shell.h>
#include <ce/window.h>

#include <cstdlib>
#include <cstring>

// Puts a full-screen page over the grid and keeps it in front with a message loop of its own. The
// window comes first, since the menu bar and controls need it as parent; PageLayout supplies the
// rectangles, scaled by g_Main.SFy, for creating and later moving the controls. RunPageLoop then
// holds the caller until the page's flag is set, and ReturnToOwner hands activation back.
HWND OpenPageWindow(HINSTANCE instance, const WCHAR* className, const WCHAR* title,
                    LRESULT(CALLBACK* procedure)(HWND, UINT, WPARAM, LPARAM)) {
    WNDCLASSW known = {};
    // A class already registered under this name keeps its own window procedure, and the procedure
    // argument is then ignored.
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

PageRows PageLayout(HWND page) {
    RECT client = {};
    GetClientRect(page, &client);
    const LONG width = client.right - client.left;
    const LONG height = client.bottom - client.top;
    // With SFy 2 and a client area of 480 by 640, line is 40: top covers 0 to 40, middle 40 to 600
    // and bottom 600 to 640.
    const LONG line = PAGE_FIELD_HEIGHT * g_Main.SFy;
    return PageRows{RECT{0, 0, width, line}, RECT{0, line, width, height - line},
                    RECT{0, height - line, width, height}};
}

HWND CreatePageControl(HWND page, HINSTANCE instance, const WCHAR* className, const WCHAR* text,
                       DWORD style, int id, const RECT& at) {
    // The rectangle holds edges, but the call wants width and height. The menu argument carries
    // the control id, which holds only for a style with WS_CHILD.
    return CreateWindowExW(0, className, text, style, at.left, at.top, at.right - at.left,
                           at.bottom - at.top, page,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), instance, nullptr);
}

void MovePageControl(HWND control, const RECT& at) {
    if (control != nullptr)
        MoveWindow(control, at.left, at.top, at.right - at.left, at.bottom - at.top, FALSE);
}

HFONT CreatePageFont() {
    LOGFONTW font = {};
    // A positive height selects by character cell, internal leading included; a negative one would
    // select by character height.
    font.lfHeight = PAGE_FONT_HEIGHT * g_Main.SFy;
    font.lfWeight = PAGE_FONT_WEIGHT;
    std::memcpy(font.lfFaceName, PAGE_FONT_FACE, sizeof(PAGE_FONT_FACE));
    // The caller owns the font and has to delete it once no control uses it.
    return CreateFontIndirectW(&font);
}

void RunPageLoop(const bool* done) {
    // A settings command shows the wait cursor before it opens a page; the page is for typing
    // and tapping, so the cursor stays down until the page is done.
    HCURSOR before = SetCursor(nullptr);
    MSG msg;
    // The flag is read again only after a message has been dispatched, so a handler run by
    // DispatchMessageW is the place to set it.
    while (!*done) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            // The quit belongs to the grid's loop underneath: leave it for that loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    SetCursor(before);
}

void ReturnToOwner(HWND owner) {
    SetForegroundWindow(owner);
    SetFocus(owner);
}

unsigned PageRandom() {
    return static_cast<unsigned>(std::rand());
}
