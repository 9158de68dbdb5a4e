// The frame shared by `main`'s own pages (text input, file browser): a window class of its own
// for each opening, a full-screen window over the grid, the "OK"/"Cancel" menu bar of menu 99,
// the page font, the nested message loop and the return of the focus to the owner.
#pragma once

#include <ce/gdi.h>
#include <ce/types.h>

// The commands of menu 99.
inline constexpr UINT PAGE_OK = 17744;
inline constexpr UINT PAGE_CANCEL = 17745;
inline constexpr UINT PAGE_MENU = 99;
inline constexpr int PAGE_FIELD_HEIGHT = 20;  // times SFy: the one-line fields
inline constexpr int PAGE_FONT_HEIGHT = 14;   // times SFy
inline constexpr int PAGE_FONT_WEIGHT = 200;
inline constexpr WCHAR PAGE_FONT_FACE[] = u"tahoma";

// Registers the class `className` (unless the platform knows it) and opens the full-screen page
// window with it: WS_VISIBLE at 0, 0 with the screen size, the taskbar hidden, shown and
// updated. Null when the class cannot be registered or the window cannot be created.
HWND OpenPageWindow(HINSTANCE instance, const WCHAR* className, const WCHAR* title,
                    LRESULT(CALLBACK* procedure)(HWND, UINT, WPARAM, LPARAM));

// The menu bar of menu 99 for the page; null on failure.
HWND CreatePageMenuBar(HWND page, HINSTANCE instance);

// The page font: "tahoma", 14 x SFy pixels high, weight 200, everything else zero.
HFONT CreatePageFont();

// Dispatches messages until *done is set or GetMessageW returns 0 (the quit is then posted
// again for the grid's own loop).
void RunPageLoop(const bool* done);

// Gives the owner window the foreground and the focus back.
void ReturnToOwner(HWND owner);

// A pseudo-random number for the class names of the pages.
unsigned PageRandom();
