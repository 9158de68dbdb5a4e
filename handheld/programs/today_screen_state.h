// The Today screen's own state, shared by the files that make up the screen (its window, its
// selection and its painting); one screen per process.
#pragma once

#include "today_items.h"

#include <ce/gdi.h>
#include <ce/types.h>

#include <string>

namespace handheld::programs {

struct TodayScreenState {
    HINSTANCE instance = nullptr;
    HWND window = nullptr;       // the desktop window
    HWND bar = nullptr;          // its soft-key bar
    TodayItems items;            // the items shown, in order
    int selected = -1;           // -1 none, 0 the date row, i + 1 item i
    bool reloadPending = false;  // the items are to be loaded again at the loop's top
    HWND lastPressed = nullptr;  // the window of the last stylus press
    HDC background = nullptr;    // the background picture, the size of the client area
    HBITMAP backgroundBitmap = nullptr;
    HGDIOBJ backgroundPrevious = nullptr;
    std::u16string date;  // the date row's text as last painted
};

TodayScreenState& TodayScreen();

// The height of the date row, and the row of an item (i + 1), or -1.
int DateRowHeight();
int RowOfItemWindow(HWND window);

// Painting (today_screen_paint.cpp): the background picture made for the client size, the
// screen's own parts (the date row and what no item covers), the background under an item.
void MakeBackground(int width, int height);
void FreeBackground();
void PaintScreen(HWND window);
void DrawBackgroundUnder(HWND itemWindow, HDC dc, const RECT& rect);
// Today's date as the date row shows it ("Wednesday, December 16, 2026").
std::u16string DateText();

// Selection (today_selection.cpp).
void MoveSelection(int direction, WPARAM key);
void SelectRow(int row, WPARAM key);
// The keys: navigation, Enter and the soft keys' hardware keys.
void HandleKey(WPARAM key);

}  // namespace handheld::programs
