// Icons and cursors: LoadIconW from a module's table (or the platform's own application icon),
// the pictures behind an icon handle, and the two cursors of the handheld.
//
// Icon handles are shared per module and id, as the handheld's shared icons are, and copy the
// pictures so that a handle stays good after the module that carried it is unloaded.
#include "resources/resource_table.h"

#include <ce/resource.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

struct IconPicture {
    int size = 0;
    std::vector<DWORD> pixels;
};

struct IconObject {
    std::vector<IconPicture> pictures;  // largest first
};

std::mutex g_lock;
// Keyed by (instance, id); the platform's icons use a null instance.
std::map<std::pair<void*, UINT>, std::unique_ptr<IconObject>> g_icons;
std::set<const IconObject*> g_valid;

// The platform's application icon: a white page with a blue band, drawn once.
IconPicture ApplicationPicture() {
    IconPicture picture;
    picture.size = 32;
    picture.pixels.assign(32 * 32, 0);
    for (int y = 2; y < 30; ++y) {
        for (int x = 4; x < 28; ++x) {
            bool edge = x == 4 || x == 27 || y == 2 || y == 29;
            DWORD colour = edge ? 0xFF404040u : (y < 9 ? 0xFF3060C0u : 0xFFFFFFFFu);
            picture.pixels[static_cast<size_t>(y) * 32 + static_cast<size_t>(x)] = colour;
        }
    }
    return picture;
}

std::unique_ptr<IconObject> FromResource(const CE_ICON_RESOURCE& resource) {
    auto icon = std::make_unique<IconObject>();
    for (UINT i = 0; i < resource.imageCount && resource.images != nullptr; ++i) {
        const CE_ICON_IMAGE& image = resource.images[i];
        // A picture with no pixels or an absurd size is skipped rather than read past.
        if (image.pixels == nullptr || image.size <= 0 || image.size > 1024) continue;
        IconPicture picture;
        picture.size = image.size;
        picture.pixels.assign(image.pixels,
                              image.pixels + static_cast<size_t>(image.size) * image.size);
        icon->pictures.push_back(std::move(picture));
    }
    if (icon->pictures.empty()) return nullptr;
    std::sort(icon->pictures.begin(), icon->pictures.end(),
              [](const IconPicture& a, const IconPicture& b) { return a.size > b.size; });
    return icon;
}

const IconObject* Valid(HICON handle) {
    auto* icon = reinterpret_cast<const IconObject*>(handle);
    return g_valid.count(icon) != 0 ? icon : nullptr;
}

// Handles of the two cursors; their values only need to be distinct and non-null.
HCURSOR const kArrowCursor = reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0xC0001));
HCURSOR const kWaitCursor = reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0xC0002));

}  // namespace

extern "C" HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (name == nullptr || !IS_INTRESOURCE(name)) {
        // Icons are numbered in the resource tables; named icons do not exist.
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    std::unique_ptr<IconObject> made;
    if (instance == nullptr && name == IDI_APPLICATION) {
        made = std::make_unique<IconObject>();
        made->pictures.push_back(ApplicationPicture());
    }
    std::lock_guard lock(g_lock);
    auto key = std::make_pair(static_cast<void*>(instance), id);
    auto it = g_icons.find(key);
    if (it != g_icons.end()) return reinterpret_cast<HICON>(it->second.get());
    if (made == nullptr && instance != nullptr) {
        const CE_ICON_RESOURCE* resource = ce::resources::FindIconResource(instance, id);
        if (resource != nullptr) made = FromResource(*resource);
    }
    if (made == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    g_valid.insert(made.get());
    HICON handle = reinterpret_cast<HICON>(made.get());
    g_icons.emplace(key, std::move(made));
    return handle;
}

extern "C" int CeGetIconSize(HICON handle) {
    std::lock_guard lock(g_lock);
    const IconObject* icon = Valid(handle);
    return icon != nullptr ? icon->pictures.front().size : 0;
}

extern "C" BOOL CeGetIconPixels(HICON handle, int size, DWORD* pixels) {
    if (pixels == nullptr || size <= 0 || size > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(g_lock);
    const IconObject* icon = Valid(handle);
    if (icon == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The smallest picture at least as large as asked, else the largest there is.
    const IconPicture* best = &icon->pictures.front();
    for (const IconPicture& picture : icon->pictures) {
        if (picture.size >= size) best = &picture;
    }
    for (int y = 0; y < size; ++y) {
        int sy = y * best->size / size;
        for (int x = 0; x < size; ++x) {
            int sx = x * best->size / size;
            pixels[static_cast<size_t>(y) * size + x] =
                best->pixels[static_cast<size_t>(sy) * best->size + sx];
        }
    }
    return TRUE;
}

extern "C" HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
    // The handheld has no cursor resources of its own: every module gets the system cursors.
    if (name == IDC_WAIT) return kWaitCursor;
    if (name == IDC_ARROW) return kArrowCursor;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

namespace ce::resources {

bool IsWaitCursor(HCURSOR cursor) {
    return cursor == kWaitCursor;
}
bool IsKnownCursor(HCURSOR cursor) {
    return cursor == kWaitCursor || cursor == kArrowCursor;
}

}  // namespace ce::resources
