// Painting the grid window: the background (picture, gradient or white), the selector fill,
// the cell pictures drawn through their masks (the selected group cross-faded by the pulse),
// the labels, and the transition frame, all drawn into a back buffer that is copied to the
// window once, so the window never shows a half-drawn grid.
#pragma once

#include <ce/types.h>

// The WM_PAINT handler.
void PaintGridWindow(HWND window);

// Draws the grid of a w x h client into dc: the part `area` covers (null: all of it), with
// every cell it touches drawn whole.
void RenderGrid(HDC dc, int w, int h, const RECT* area);

// Draws the background alone over the whole w x h area of dc.
void DrawBackground(HDC dc, int w, int h);

// Whether the cell at pos (numbered as the selection) draws a picture.
bool CellShowsPicture(int pos);

// Frees the back buffer and the cached background.
void ReleasePaintBuffers();
