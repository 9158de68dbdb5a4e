// The seam between the GDI raster and whoever owns window pixels. The window client
// registers a provider that lends a window's shared-memory surface (or the screen's, for
// hwnd NULL) while a window DC is open and hears which rectangle changed when it closes.
// GetDC(hwnd)/ReleaseDC use it, and so do BeginPaint/EndPaint through OpenWindowDC and
// CloseWindowDC.
#pragma once

#include <ce/types.h>

#include <cstdint>

extern "C" {

struct ce_WindowSurface {
    uint8_t* pixels;  // top row first, 32-bit BGRX
    int width;        // pixels of the whole surface
    int height;
    int stride;   // bytes from one row to the next, at least width * 4
    int clientX;  // the client area's top left corner inside the surface
    int clientY;
    int clientWidth;  // the client area's size (clipped to the surface)
    int clientHeight;
};

struct ce_WindowSurfaceProvider {
    void* context;
    // Fills surface for hwnd (NULL: the screen); FALSE when the window has none or is unknown.
    BOOL (*acquire)(void* context, HWND hwnd, ce_WindowSurface* surface);
    // The DC is closed; damage is the changed rectangle in surface coordinates, or NULL when
    // nothing was drawn. Every successful acquire is followed by exactly one release.
    void (*release)(void* context, HWND hwnd, const RECT* damage);
};

// Registers the provider (copied); NULL removes it. Open DCs keep the provider they came from.
void ce_SetWindowSurfaceProvider(const ce_WindowSurfaceProvider* provider);

}  // extern "C"

namespace ce::gdi {

// A DC drawing into hwnd's client area (hwnd NULL: the screen), further clipped to clip
// (client coordinates) when given. NULL with ERROR_INVALID_WINDOW_HANDLE when the provider
// lends no surface for a window; the screen DC always opens, drawing nowhere without one.
HDC OpenWindowDC(HWND hwnd, const RECT* clip);
// Closes a DC from OpenWindowDC for the same hwnd and reports its damage; false otherwise.
bool CloseWindowDC(HWND hwnd, HDC hdc);

}  // namespace ce::gdi
