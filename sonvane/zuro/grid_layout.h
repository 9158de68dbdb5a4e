// The grid's geometry: cell sizes from the client size, cell rectangles, the hit test, the
// arrow-key walk over a page, the page count of a group, and the window's creation and resize
// handlers that set them up.
#pragma once

#include <ce/types.h>

// Sizes from a client area: cells of width / 3 by height / 3; portrait when a cell is at least
// as high as it is wide.
void SetGridSize(int width, int height);
// The rectangle of cell 0..8 on the page.
RECT CellRect(int cell);
// Invalidates cell 0..8 of the page without erasing (other values are ignored).
void InvalidateCell(int cell);
// The cell 0..8 under a client point, or -1 for a point outside the client area (a captured
// release beyond the window). Points in the strips right of the third column or below the third
// row, when the size is not a multiple of three, belong to the last column or row.
int HitTestCell(int x, int y);
// The page-relative cell an arrow key moves to from cell r: left and right walk the page row by
// row, up and down column by column, each wrapping from the last cell to the first.
int ArrowKeyTarget(int r, WORD key);
// Pages of a group with itemCount items: itemCount / 9 + 1.
int PageCountFor(int itemCount);

// WM_CREATE and WM_SIZE (SIZE_RESTORED).
LRESULT OnCreate(HWND window);
void OnSize(LPARAM lParam);
