// Device context functions: getting and releasing window and screen DCs, memory DCs,
// selecting objects, colours and modes, device capabilities and system colours.
#include <ce/gdi.h>
#include <ce/handheld.h>

#include "gdi/device_context.h"
#include "gdi/window_dc.h"

using namespace ce::gdi;

namespace {

// Swaps the DC's selection of one kind and gives the previous handle.
template <class T>
HGDIOBJ Swap(HGDIOBJ& handle, std::shared_ptr<T>& current, HGDIOBJ newHandle,
             std::shared_ptr<T> object) {
    HGDIOBJ previous = handle;
    handle = newHandle;
    // The DC shares ownership, so the object lives at least as long as it is selected here.
    current = std::move(object);
    return previous;
}

// Only memory DCs take a bitmap, and a bitmap that is not stock can be in one DC at a time,
// tracked by its selected flag. The new bitmap is claimed before the old one is released, so a
// refused selection leaves the DC as it was.
HGDIOBJ SelectBitmap(DeviceContext& dc, HGDIOBJ handle, std::shared_ptr<BitmapObject> bitmap) {
    if (dc.dcKind != DcKind::Memory) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Selecting the current bitmap again must stop here: its flag is already set by this DC, and
    // the claim below would fail.
    if (bitmap == dc.bitmap) return handle;
    if (!bitmap->stock) {
        bool expected = false;
        // Test and set are one atomic step, so two threads cannot both claim the bitmap for
        // different DCs.
        if (!bitmap->selected.compare_exchange_strong(expected, true)) {
            SetLastError(ERROR_INVALID_PARAMETER);  // already in another DC
            return nullptr;
        }
    }
    // Frees the outgoing bitmap for selection into another DC.
    if (dc.bitmap && !dc.bitmap->stock) dc.bitmap->selected.store(false);
    return Swap(dc.bitmapHandle, dc.bitmap, handle, std::move(bitmap));
}

// Uses the shorter side, so rotating the screen does not change the scale: 240 x 320 gives 1,
// while 480 x 640 and 640 x 480 give 2.
int ScreenScale() {
    const ce::DeviceProfile& p = ce::Profile();
    return std::min(p.screenWidth, p.screenHeight) >= 480 ? 2 : 1;
}

}  // namespace

extern "C" {

HDC GetDC(HWND hwnd) {
    return OpenWindowDC(hwnd, nullptr);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    return CloseWindowDC(hwnd, hdc) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC hdc) {
    // A null hdc is accepted; any other must name an existing DC, though nothing of its state is
    // copied to the new one.
    if (hdc != nullptr && !FindDC(hdc)) return nullptr;
    return static_cast<HDC>(InsertObject(NewDeviceContext(DcKind::Memory)));
}

BOOL DeleteDC(HDC hdc) {
    auto dc = FindDC(hdc);
    if (!dc) return FALSE;
    if (dc->dcKind != DcKind::Memory) {
        SetLastError(ERROR_INVALID_HANDLE);  // window DCs go back with ReleaseDC
        return FALSE;
    }
    if (!RemoveObject(hdc)) return FALSE;
    // Done only by the call that really removed the handle; the local dc keeps the object alive
    // until then. Without it the bitmap would stay marked as selected and no other DC could take
    // it.
    if (dc->bitmap && !dc->bitmap->stock) dc->bitmap->selected.store(false);
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    auto dc = FindDC(hdc);
    if (!dc) return nullptr;
    std::shared_ptr<GdiObject> o = FindObject(object);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    switch (o->kind) {
        case ObjectKind::Bitmap:
            // Bitmaps need the exclusive claim; the other kinds are simply swapped and may be
            // selected into several DCs at once.
            return SelectBitmap(*dc, object, std::static_pointer_cast<BitmapObject>(o));
        case ObjectKind::Brush:
            return Swap(dc->brushHandle, dc->brush, object,
                        std::static_pointer_cast<BrushObject>(o));
        case ObjectKind::Pen:
            return Swap(dc->penHandle, dc->pen, object, std::static_pointer_cast<PenObject>(o));
        case ObjectKind::Font:
            return Swap(dc->fontHandle, dc->font, object, std::static_pointer_cast<FontObject>(o));
        // A DC is in the object table too but cannot be selected, so it ends in the invalid handle
        // error below.
        case ObjectKind::DC:
            break;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    auto dc = FindDC(hdc);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_BITMAP:
            // NewDeviceContext gives a bitmap handle to memory DCs only, so null here need not
            // mean an error.
            return dc->bitmapHandle;
        case OBJ_BRUSH:
            return dc->brushHandle;
        case OBJ_PEN:
            return dc->penHandle;
        case OBJ_FONT:
            return dc->fontHandle;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HGDIOBJ GetStockObject(int object) {
    HGDIOBJ o = StockObject(object);
    if (o == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return o;
}

HBRUSH GetSysColorBrush(int index) {
    HBRUSH b = SystemColorBrush(index);
    if (b == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return b;
}

DWORD GetSysColor(int index) {
    int i = SystemColorIndex(index);
    return i < 0 ? 0 : SystemColor(i);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    auto dc = FindDC(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->backgroundColor;
    // Dropping the high byte means a stored colour can never equal CLR_INVALID, which keeps the
    // returned previous colour distinct from a failure.
    dc->backgroundColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF GetBkColor(HDC hdc) {
    auto dc = FindDC(hdc);
    return dc ? dc->backgroundColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
    auto dc = FindDC(hdc);
    if (!dc) return 0;
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // Zero is neither of the two modes, so it marks failure; the DC keeps its old mode.
        return 0;
    }
    int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}

int GetBkMode(HDC hdc) {
    auto dc = FindDC(hdc);
    return dc ? dc->backgroundMode : 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    auto dc = FindDC(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->textColor;
    dc->textColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF GetTextColor(HDC hdc) {
    auto dc = FindDC(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}

int GetDeviceCaps(HDC hdc, int index) {
    if (!FindDC(hdc)) return 0;
    const ce::DeviceProfile& p = ce::Profile();
    int dpi = 96 * ScreenScale();
    switch (index) {
        case DRIVERVERSION:
            return 0x400;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZRES:
            return p.screenWidth;
        case VERTRES:
            return p.screenHeight;
        case HORZSIZE:  // millimetres
            // An inch is 25.4 mm, and both sides are multiplied by ten to stay in integers. 240
            // pixels at 96 dpi give 60960 / 960 = 63, and 480 pixels at 192 dpi also give 63.
            return p.screenWidth * 254 / (dpi * 10);
        case VERTSIZE:
            return p.screenHeight * 254 / (dpi * 10);
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMCOLORS:
            // The colour count is -1 for devices with more than 8 bits per pixel.
            return -1;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return dpi;
        default:
            return 0;
    }
}

}  // extern "C"
