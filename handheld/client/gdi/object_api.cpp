// Creating, describing and deleting GDI objects: bitmaps and DIB sections, brushes, pens.
#include <ce/gdi.h>

#include "gdi/device_context.h"

#include <cstring>

using namespace ce::gdi;

namespace {

// A non-null header is what makes the bitmap a DIB section. The height must already be positive;
// the row order travels separately in bottomUp.
HBITMAP NewBitmap(int width, int height, bool bottomUp, const BITMAPINFOHEADER* header) {
    auto bitmap = std::make_shared<BitmapObject>();
    if (!bitmap->pixels.Allocate(width, height, bottomUp)) {
        // Allocate reports just success or failure, so the error code is chosen from the sizes: a
        // non-positive one is the caller's mistake, anything else counts as lack of memory.
        SetLastError(width <= 0 || height <= 0 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (header != nullptr) {
        bitmap->dibSection = true;
        bitmap->header = *header;
        // The caller's header may be a longer variant or carry no image size, so both fields are
        // rewritten to match what is stored. biHeight keeps the caller's sign, which still tells
        // the row order.
        bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
        bitmap->header.biSizeImage = static_cast<DWORD>(bitmap->pixels.RowBytes() * height);
    }
    return static_cast<HBITMAP>(InsertObject(bitmap));
}

void Describe(const BitmapObject& b, BITMAP& out) {
    out = BITMAP{};
    out.bmWidth = b.pixels.Width();
    out.bmHeight = b.pixels.Height();
    out.bmWidthBytes = static_cast<LONG>(b.pixels.RowBytes());
    out.bmPlanes = 1;
    out.bmBitsPixel = 32;
    // Plain bitmaps report no pixel address; DIB sections expose theirs, as CreateDIBSection does.
    out.bmBits = b.dibSection ? b.pixels.Memory() : nullptr;
}

// A null buffer is a size query and ignores size. A buffer that is too small gets nothing written,
// not a partial structure, and a larger one is filled just up to sizeof(T).
template <class T>
int CopyOut(const T& value, int size, LPVOID buffer) {
    if (buffer == nullptr) return static_cast<int>(sizeof(T));
    if (size < static_cast<int>(sizeof(T))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, &value, sizeof(T));
    return static_cast<int>(sizeof(T));
}

}  // namespace

extern "C" {

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    if (!FindDC(hdc)) return nullptr;
    // Every DC of the handheld is 32-bit, so a compatible bitmap is always a colour one,
    // even for a memory DC that still holds its default bitmap.
    return NewBitmap(width, height, false, nullptr);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
    (void)offset;
    // Cleared before any check, so every failure leaves the caller with a null pointer instead of
    // an old one.
    if (bits != nullptr) *bits = nullptr;
    // A null DC is accepted, since nothing is read from it; a non-null one must be a live handle.
    if (hdc != nullptr && !FindDC(hdc)) return nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // INT32_MIN is refused because the negation below would overflow. Longer headers pass, as
    // their leading fields have the same layout.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 32 ||
        h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A positive height means the bottom row comes first in memory. For example, -240 gives 240
    // rows stored top-down.
    bool bottomUp = h.biHeight > 0;
    int height = bottomUp ? h.biHeight : -h.biHeight;
    HBITMAP bitmap = NewBitmap(h.biWidth, height, bottomUp, &h);
    // The pixel memory belongs to the bitmap object, so the pointer handed out is good for as long
    // as that object lives.
    if (bitmap != nullptr && bits != nullptr) {
        *bits = Find<BitmapObject>(bitmap, ObjectKind::Bitmap)->pixels.Memory();
    }
    return bitmap;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_shared<BrushObject>();
    // Keeps the three colour bytes and drops the top one: 0x02123456 becomes 0x00123456.
    brush->color = color & 0x00FFFFFF;
    return static_cast<HBRUSH>(InsertObject(brush));
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style != PS_SOLID && style != PS_DASH && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pen = std::make_shared<PenObject>();
    pen->style = style;
    // Widths are held to 1 to 256: 0 and negative values become 1, and 1000 becomes 256.
    pen->width = width < 1 ? 1 : (width > 256 ? 256 : width);
    pen->color = color & 0x00FFFFFF;
    return static_cast<HPEN>(InsertObject(pen));
}

// The local reference keeps the object alive through RemoveObject, so its destructor cannot run
// before this function returns. DCs are refused here and keep their handle.
BOOL DeleteObject(HGDIOBJ object) {
    std::shared_ptr<GdiObject> o = FindObject(object);
    if (!o || o->kind == ObjectKind::DC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A brush, pen or font still selected somewhere lives on in that DC until it is
    // deselected; a selected bitmap is refused, since its pixels are still being drawn on.
    if (!RemoveObject(object)) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    return TRUE;
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    std::shared_ptr<GdiObject> o = FindObject(object);
    if (!o || size < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->kind) {
        case ObjectKind::Bitmap: {
            auto& b = static_cast<BitmapObject&>(*o);
            // The longer structure is given just when the buffer has room for it. A size query, or
            // a buffer fit for BITMAP alone, falls through to the short form, so a null buffer
            // yields sizeof(BITMAP) even for a DIB section.
            if (b.dibSection && size >= static_cast<int>(sizeof(DIBSECTION)) && buffer != nullptr) {
                DIBSECTION ds{};
                Describe(b, ds.dsBm);
                ds.dsBmih = b.header;
                return CopyOut(ds, size, buffer);
            }
            BITMAP bm;
            Describe(b, bm);
            return CopyOut(bm, size, buffer);
        }
        case ObjectKind::Brush: {
            auto& b = static_cast<BrushObject&>(*o);
            LOGBRUSH lb{static_cast<UINT>(b.hollow ? BS_NULL : BS_SOLID), b.color, 0};
            return CopyOut(lb, size, buffer);
        }
        case ObjectKind::Pen: {
            auto& p = static_cast<PenObject&>(*o);
            // LOGPEN holds the width in the x of a POINT; y is left at 0.
            LOGPEN lp{static_cast<UINT>(p.style), POINT{p.width, 0}, p.color};
            return CopyOut(lp, size, buffer);
        }
        case ObjectKind::Font:
            return CopyOut(static_cast<FontObject&>(*o).logFont, size, buffer);
        // Leaves the switch for the shared ending, so a DC handle fails like an unknown one.
        case ObjectKind::DC:
            break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

DWORD GetObjectType(HGDIOBJ object) {
    std::shared_ptr<GdiObject> o = FindObject(object);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (o->kind) {
        case ObjectKind::Bitmap:
            return OBJ_BITMAP;
        case ObjectKind::Brush:
            return OBJ_BRUSH;
        case ObjectKind::Pen:
            return OBJ_PEN;
        case ObjectKind::Font:
            return OBJ_FONT;
        case ObjectKind::DC:
            return static_cast<DeviceContext&>(*o).dcKind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

}  // extern "C"
