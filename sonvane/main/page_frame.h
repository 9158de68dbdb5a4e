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

// Where a page's controls go in its client area: a one-line field across the top, the middle
// part down to one line above the bottom, and a one-line field across the bottom (a page that
// has no bottom field leaves that line empty).
struct PageRows {
    RECT top;
    RECT middle;
    RECT bottom;
};
PageRows PageLayout(HWND page);

// A control of the page, created where it belongs, so that it paints as soon as it is there.
HWND CreatePageControl(HWND page, HINSTANCE instance, const WCHAR* className, const WCHAR* text,
                       DWORD style, int id, const RECT& at);
// Moves a control (when there is one) to its place again, without repainting.
void MovePageControl(HWND control, const RECT& at);

// The page font: "tahoma", 14 x SFy pixels high, weight 200, everything else zero.
HFONT CreatePageFont();

// Dispatches messages until *done is set or GetMessageW returns 0 (the quit is then posted
// again for the grid's own loop). The wait cursor of the command that opened the page is taken
// down while the page waits for the user, and put back when it is done.
void RunPageLoop(const bool* done);

// Gives the owner window the foreground and the focus back.
void ReturnToOwner(HWND owner);

// A pseudo-random number for the class names of the pages.
unsigned PageRandom();
