// Drawing state of a device context: where it draws (a memory DC's selected bitmap, or a
// window's or the screen's borrowed surface), the selected brush, pen and font, colours,
// background mode, clip and the rectangle changed so far.
#pragma once

#include "gdi/gdi_object.h"
#include "gdi/raster.h"
#include "gdi/window_dc.h"

namespace ce::gdi {

enum class DcKind { Memory, Window, Screen };

struct DeviceContext : GdiObject {
    DeviceContext() : GdiObject(ObjectKind::DC) {}

    DcKind dcKind = DcKind::Memory;
    HWND hwnd = nullptr;

    // Memory DC: the selected bitmap (the stock 1 x 1 bitmap until one is selected).
    HGDIOBJ bitmapHandle = nullptr;
    std::shared_ptr<BitmapObject> bitmap;

    // Window and screen DC: the borrowed surface and the provider to give it back to.
    Bitmap surface;
    ce_WindowSurfaceProvider provider{};
    bool acquired = false;
    int originX = 0;  // surface position of client (0, 0)
    int originY = 0;
    RECT clip{};    // surface coordinates
    RECT damage{};  // surface coordinates

    HGDIOBJ brushHandle = nullptr;
    std::shared_ptr<BrushObject> brush;
    HGDIOBJ penHandle = nullptr;
    std::shared_ptr<PenObject> pen;
    HGDIOBJ fontHandle = nullptr;
    std::shared_ptr<FontObject> font;

    COLORREF backgroundColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    int backgroundMode = OPAQUE;

    // Where the DC's drawing goes, in logical coordinates of this DC.
    Canvas GetCanvas();
};

// A new DC with the default objects selected.
std::shared_ptr<DeviceContext> NewDeviceContext(DcKind kind);
std::shared_ptr<DeviceContext> FindDC(HDC hdc);

// The font selected into the DC, resolved (null when no face could be loaded).
std::shared_ptr<fonts::FontInstance> DcFont(DeviceContext& dc);

// The default bitmap of memory DCs; not drawable.
HGDIOBJ DefaultBitmap();

}  // namespace ce::gdi
