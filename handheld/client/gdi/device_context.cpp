// Device contexts: their default state and the canvas they draw on.
#include "gdi/device_context.h"

namespace ce::gdi {

// Creates DCs with default objects selected and turns a DC's state into the Canvas that drawing
// functions use. Memory DCs start with one shared 1 x 1 stock bitmap, which GetCanvas treats as
// nowhere to draw. Window and screen DCs draw on their borrowed surface.
HGDIOBJ DefaultBitmap() {
    static HGDIOBJ handle = [] {
        auto bitmap = std::make_shared<BitmapObject>();
        bitmap->stock = true;
        bitmap->pixels.Allocate(1, 1);
        return InsertObject(bitmap);
    }();
    return handle;
}

std::shared_ptr<DeviceContext> NewDeviceContext(DcKind kind) {
    auto dc = std::make_shared<DeviceContext>();
    dc->dcKind = kind;
    dc->brushHandle = StockObject(WHITE_BRUSH);
    dc->brush = Find<BrushObject>(dc->brushHandle, ObjectKind::Brush);
    dc->penHandle = StockObject(BLACK_PEN);
    dc->pen = Find<PenObject>(dc->penHandle, ObjectKind::Pen);
    dc->fontHandle = StockObject(SYSTEM_FONT);
    dc->font = Find<FontObject>(dc->fontHandle, ObjectKind::Font);
    if (kind == DcKind::Memory) {
        dc->bitmapHandle = DefaultBitmap();
        dc->bitmap = Find<BitmapObject>(dc->bitmapHandle, ObjectKind::Bitmap);
    }
    return dc;
}

std::shared_ptr<DeviceContext> FindDC(HDC hdc) {
    return Find<DeviceContext>(hdc, ObjectKind::DC);
}

Canvas DeviceContext::GetCanvas() {
    Canvas canvas;
    if (dcKind == DcKind::Memory) {
        // With the stock bitmap selected the canvas stays default-constructed, without a bitmap.
        if (bitmap && !bitmap->stock) canvas = WholeCanvas(&bitmap->pixels);
        return canvas;
    }
    if (surface.Empty()) return canvas;
    canvas.bitmap = &surface;
    canvas.clip = clip;
    canvas.originX = originX;
    canvas.originY = originY;
    // The canvas points into the DC, for the surface as well as the damage rectangle, so it must
    // not outlive it.
    canvas.damage = &damage;
    return canvas;
}

}  // namespace ce::gdi
