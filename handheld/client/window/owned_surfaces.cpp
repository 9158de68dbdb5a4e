// Window surfaces: memfds in 32-bit BGRX (stride width * 4), sealed against shrinking so the
// server may map them safely, and the provider that lends them to window DCs.
#include "window/owned_surfaces.h"

#include "gdi/window_dc.h"
#include "protocol/catalogue.h"
#include "server_link/thread_link.h"
#include "window/window_records.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace ce::window {
namespace {

// Keeps one shared-memory pixel buffer for each top-level window and lends it to the DCs that
// draw. SizeSurface makes the buffer, sends its descriptor over the thread's link and only then
// puts it in g_surfaces. Acquire climbs from a window to its top-level window, takes that surface
// and notes the loan in g_lent; Release ends the loan and reports the damage. g_lock guards both
// maps and is released before calls to the link or to window queries.
struct Surface {
    int fd = -1;
    uint8_t* pixels = nullptr;
    size_t length = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    ~Surface() {
        if (pixels != nullptr) munmap(pixels, length);
        if (fd >= 0) close(fd);
    }
};

// A loan remembers its top-level window, so Release need not climb a parent chain that may have
// changed since.
struct Lent {
    uint32_t topLevel;
    std::shared_ptr<Surface> surface;  // kept alive while a DC draws into it
};

std::mutex g_lock;
std::map<uint32_t, std::shared_ptr<Surface>> g_surfaces;
// A multimap, because one window can have several DCs open at once, each with its own loan.
std::multimap<uint32_t, Lent> g_lent;  // by the hwnd the DC was opened for

// An unpainted window shows white, the colour of a window's background.
constexpr int kBlank = 0xFF;

std::shared_ptr<Surface> NewSurface(int width, int height) {
    auto s = std::make_shared<Surface>();
    s->width = width;
    s->height = height;
    s->stride = width * 4;
    // Widened before multiplying, so the product is not computed in int: 240 x 320 gives stride
    // 960 and length 307200.
    s->length = static_cast<size_t>(s->stride) * static_cast<size_t>(height);
    s->fd = memfd_create("window-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    // Without MFD_ALLOW_SEALING above, adding the seal would fail. An early return here leaves
    // pixels null, so ~Surface only closes the descriptor.
    if (s->fd < 0 || ftruncate(s->fd, static_cast<off_t>(s->length)) != 0 ||
        fcntl(s->fd, F_ADD_SEALS, F_SEAL_SHRINK) != 0) {
        return nullptr;
    }
    void* address = mmap(nullptr, s->length, PROT_READ | PROT_WRITE, MAP_SHARED, s->fd, 0);
    // MAP_FAILED is not null; stored in pixels, it would make ~Surface unmap an address that was
    // never mapped.
    if (address == MAP_FAILED) return nullptr;
    s->pixels = static_cast<uint8_t*>(address);
    std::memset(s->pixels, kBlank, s->length);
    return s;
}

// Returns 0 when the window or one of its ancestors has no local record. The bound of 64 steps
// ends the climb if the parents ever form a loop.
uint32_t TopLevelOf(uint32_t hwnd) {
    for (int depth = 0; depth < 64; ++depth) {
        auto w = FindWindow(hwnd);
        if (!w) return 0;
        if (w->parent == 0) return hwnd;
        hwnd = w->parent;
    }
    return 0;
}

BOOL Acquire(void*, HWND hwnd, ce_WindowSurface* out) {
    uint32_t handle = FromHwnd(hwnd);
    uint32_t top = handle == 0 ? 0 : TopLevelOf(handle);
    if (top == 0) return FALSE;
    std::shared_ptr<Surface> surface;
    {
        std::lock_guard lock(g_lock);
        auto it = g_surfaces.find(top);
        if (it == g_surfaces.end()) return FALSE;
        // This copy holds the surface once the lock is gone, even if SizeSurface replaces it
        // meanwhile.
        surface = it->second;
    }
    int x = 0, y = 0, width = surface->width, height = surface->height;
    if (top != handle) {
        // A child draws at its place inside its top-level window.
        RECT child{}, parent{};
        if (!GetWindowRect(hwnd, &child) || !GetWindowRect(ToHwnd(top), &parent)) return FALSE;
        // Both rectangles are in screen coordinates: a child at (10, 66) in a parent at (0, 26)
        // draws at offset (10, 40).
        x = child.left - parent.left;
        y = child.top - parent.top;
        width = child.right - child.left;
        height = child.bottom - child.top;
    }
    *out = ce_WindowSurface{surface->pixels, surface->width, surface->height, surface->stride, x, y,
                            width,           height};
    std::lock_guard lock(g_lock);
    g_lent.emplace(handle, Lent{top, std::move(surface)});
    return TRUE;
}

void Release(void*, HWND hwnd, const RECT* damage) {
    uint32_t top = 0;
    {
        std::lock_guard lock(g_lock);
        auto it = g_lent.find(FromHwnd(hwnd));
        if (it == g_lent.end()) return;
        top = it->second.topLevel;
        g_lent.erase(it);
    }
    if (damage == nullptr) return;
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return;
    auto notice = proto::Zeroed<proto::SurfaceDamage>();
    // The surface was attached under the top-level handle, so a child's damage is reported under
    // that handle too.
    notice.hwnd = top;
    notice.rect = {damage->left, damage->top, damage->right, damage->bottom};
    link->Tell<proto::MessageId::SurfaceDamage>(notice);
}

void RegisterProvider() {
    static std::once_flag once;
    std::call_once(once, [] {
        ce_WindowSurfaceProvider provider{nullptr, &Acquire, &Release};
        ce_SetWindowSurfaceProvider(&provider);
    });
}

}  // namespace

void SizeSurface(uint32_t hwnd, int width, int height) {
    if (width <= 0 || height <= 0 || width > proto::kMaxSurfaceSide ||
        height > proto::kMaxSurfaceSide) {
        DropSurface(hwnd);
        return;
    }
    {
        std::lock_guard lock(g_lock);
        auto it = g_surfaces.find(hwnd);
        // An unchanged size keeps the surface and its pixels; a new one would start blank and have
        // to be attached again.
        if (it != g_surfaces.end() && it->second->width == width && it->second->height == height) {
            return;
        }
    }
    RegisterProvider();
    ThreadLink* link = ThreadLink::Get();
    std::shared_ptr<Surface> surface = NewSurface(width, height);
    if (link == nullptr || surface == nullptr) return;
    auto attach = proto::Zeroed<proto::AttachSurface>();
    attach.hwnd = hwnd;
    attach.width = width;
    attach.height = height;
    attach.stride = surface->stride;
    // If any step up to here fails, g_surfaces still holds the previous surface, if there was one.
    if (!link->TellWithFd<proto::MessageId::AttachSurface>(attach, surface->fd)) return;
    std::lock_guard lock(g_lock);
    g_surfaces[hwnd] = std::move(surface);
}

void DropSurface(uint32_t hwnd) {
    // Erasing gives up only the map's reference; the memory is unmapped when the last loan ends.
    std::lock_guard lock(g_lock);
    g_surfaces.erase(hwnd);
}

void DropAllSurfaces() {
    std::lock_guard lock(g_lock);
    g_surfaces.clear();
}

}  // namespace ce::window
