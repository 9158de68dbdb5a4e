// Window and screen device contexts over the surfaces a provider lends.
#include "gdi/window_dc.h"

#include "gdi/device_context.h"

#include <mutex>

namespace ce::gdi {
namespace {

// Opens device contexts on pixels borrowed from the registered provider and gives them back with
// the damaged rectangle on closing. OpenWindowDC stores a copy of the provider in the DC, and
// CloseWindowDC releases through that copy, so changing the registration does not affect open DCs.
// The mutex guards only the registered copy.
std::mutex g_providerLock;
ce_WindowSurfaceProvider g_provider{};

ce_WindowSurfaceProvider CurrentProvider() {
    // Returning a copy means the provider's callbacks run without this lock, so a callback may
    // itself change the registration without deadlocking.
    std::lock_guard<std::mutex> guard(g_providerLock);
    return g_provider;
}

// The part of the surface the DC may draw in: the client area, inside the surface.
RECT ClientClip(const ce_WindowSurface& s, const RECT* clip) {
    // A client area at (10, 20) of 100 x 50 in a surface 90 wide and 200 high becomes {10, 20, 90,
    // 70}. A clip of {0, 0, 30, 10} in client coordinates then narrows it to {10, 20, 40, 30}.
    RECT client{s.clientX, s.clientY, s.clientX + s.clientWidth, s.clientY + s.clientHeight};
    RECT r = IntersectRects(client, RECT{0, 0, s.width, s.height});
    if (clip != nullptr) {
        RECT c{clip->left + s.clientX, clip->top + s.clientY, clip->right + s.clientX,
               clip->bottom + s.clientY};
        r = IntersectRects(r, c);
    }
    return r;
}

}  // namespace

HDC OpenWindowDC(HWND hwnd, const RECT* clip) {
    auto dc = NewDeviceContext(hwnd == nullptr ? DcKind::Screen : DcKind::Window);
    dc->hwnd = hwnd;
    ce_WindowSurfaceProvider provider = CurrentProvider();
    ce_WindowSurface s{};
    if (provider.acquire != nullptr && provider.acquire(provider.context, hwnd, &s)) {
        // Recorded before the surface is checked: a surface that fails the check is not borrowed,
        // but it was acquired and must still be released.
        dc->provider = provider;
        dc->acquired = true;
        // The side limits come before the stride test, which keeps width * 4 within range.
        bool sane = s.pixels != nullptr && s.width > 0 && s.height > 0 &&
                    s.width <= kMaxBitmapSide && s.height <= kMaxBitmapSide &&
                    s.stride >= s.width * 4 && s.clientWidth >= 0 && s.clientHeight >= 0;
        if (sane) {
            dc->surface.Borrow(s.pixels, s.width, s.height, s.stride);
            dc->originX = s.clientX;
            dc->originY = s.clientY;
            dc->clip = ClientClip(s, clip);
        }
    } else if (hwnd != nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HGDIOBJ handle = InsertObject(dc);
    if (handle == nullptr && dc->acquired)
        dc->provider.release(dc->provider.context, hwnd, nullptr);
    return static_cast<HDC>(handle);
}

bool CloseWindowDC(HWND hwnd, HDC hdc) {
    auto dc = FindDC(hdc);
    if (!dc || dc->dcKind == DcKind::Memory || dc->hwnd != hwnd) return false;
    // The handle must leave the table before the surface goes back; if removal fails, no release
    // is made.
    if (!RemoveObject(hdc)) return false;
    if (dc->acquired && dc->provider.release != nullptr) {
        dc->provider.release(dc->provider.context, hwnd,
                             RectEmpty(dc->damage) ? nullptr : &dc->damage);
    }
    return true;
}

}  // namespace ce::gdi

extern "C" void ce_SetWindowSurfaceProvider(const ce_WindowSurfaceProvider* provider) {
    std::lock_guard<std::mutex> guard(ce::gdi::g_providerLock);
    // Removing the provider leaves a null acquire, after which OpenWindowDC refuses windows but
    // still opens the screen DC.
    ce::gdi::g_provider = provider != nullptr ? *provider : ce_WindowSurfaceProvider{};
}
