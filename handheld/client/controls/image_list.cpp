// Image lists: pictures of one size cut from a bitmap strip, with a transparent colour, drawn
// by the tree view. A strip that is not a whole number of pictures wide, or not exactly one
// picture high, adds nothing and reports -1.
#include "controls/image_list.h"

#include <ce/controls.h>
#include <ce/gdi.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

namespace {

// The two vectors run in parallel: one index, y * cx + x, gives a pixel's colour and whether it is
// drawn. The size is kept once, in the ImageList.
struct Picture {
    std::vector<COLORREF> colours;  // cx * cy, rows top-down
    std::vector<bool> opaque;
};

struct ImageList {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    std::vector<Picture> pictures;
};

// Guards g_lists and the contents of each list in it. It is not recursive, so a function holding
// it must not call another that locks it.
std::mutex g_lock;
std::set<ImageList*> g_lists;

// Call with g_lock held, and use the result only while it stays held, since ImageList_Destroy
// deletes under the same lock. The handle is compared as a pointer value and not dereferenced, so
// null or a destroyed list's handle just yields null.
ImageList* Find(HIMAGELIST handle) {
    auto* list = reinterpret_cast<ImageList*>(handle);
    return g_lists.count(list) != 0 ? list : nullptr;
}

}  // namespace

extern "C" HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
    // The upper bound keeps cx * cy at 1,048,576 or less, well within an int.
    if (cx <= 0 || cy <= 0 || cx > 1024 || cy > 1024 || initial < 0 || grow < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* list = new ImageList;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    // Only an allocation hint: an initial of 1000 reserves 256 entries, and the vector still grows
    // past that.
    list->pictures.reserve(static_cast<size_t>(std::min(initial, 256)));
    std::lock_guard lock(g_lock);
    g_lists.insert(list);
    return reinterpret_cast<HIMAGELIST>(list);
}

extern "C" BOOL ImageList_Destroy(HIMAGELIST handle) {
    std::lock_guard lock(g_lock);
    ImageList* list = Find(handle);
    if (list == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    g_lists.erase(list);
    delete list;
    return TRUE;
}

extern "C" int ImageList_AddMasked(HIMAGELIST handle, HBITMAP bitmap, COLORREF mask) {
    {
        // This lock ends with the block because ImageList_GetIconSize below takes g_lock itself.
        std::lock_guard lock(g_lock);
        if (Find(handle) == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return -1;
        }
    }
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    int cx = 0, cy = 0;
    ImageList_GetIconSize(handle, &cx, &cy);
    // With 16 x 16 pictures, a 48 x 16 strip passes and yields three; one 40 wide fails, as 40 %
    // 16 is 8.
    if (info.bmWidth <= 0 || info.bmWidth % cx != 0 || info.bmHeight != cy) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Read the strip through a memory DC so that any kind of bitmap will do.
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return -1;
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<Picture> added(static_cast<size_t>(info.bmWidth / cx));
    for (size_t n = 0; n < added.size(); ++n) {
        Picture& picture = added[n];
        picture.colours.resize(static_cast<size_t>(cx) * cy);
        picture.opaque.resize(static_cast<size_t>(cx) * cy);
        for (int y = 0; y < cy; ++y) {
            for (int x = 0; x < cx; ++x) {
                // Picture n starts at column n * cx: for cx 16, pixel x = 3 of picture 2 is read
                // from column 35.
                COLORREF colour = GetPixel(dc, static_cast<int>(n) * cx + x, y);
                size_t at = static_cast<size_t>(y) * cx + x;
                picture.colours[at] = colour;
                // CLR_NONE makes every pixel opaque; otherwise only an exact match with the mask
                // is transparent.
                picture.opaque[at] = mask == CLR_NONE || colour != mask;
            }
        }
    }
    // Takes the caller's bitmap out of the DC before the DC is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    std::lock_guard lock(g_lock);
    // Looked up afresh because the pixels were read without the lock, and another thread may have
    // destroyed the list meanwhile.
    ImageList* list = Find(handle);
    if (list == nullptr) return -1;
    // The count before appending is the index of the first new picture: three added to a list of
    // four return 4 and occupy 4 to 6.
    int first = static_cast<int>(list->pictures.size());
    for (Picture& picture : added) list->pictures.push_back(std::move(picture));
    return first;
}

extern "C" int ImageList_GetImageCount(HIMAGELIST handle) {
    std::lock_guard lock(g_lock);
    ImageList* list = Find(handle);
    // An unknown handle gives 0, just as an empty list does.
    return list != nullptr ? static_cast<int>(list->pictures.size()) : 0;
}

extern "C" BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
    std::lock_guard lock(g_lock);
    ImageList* list = Find(handle);
    if (list == nullptr || cx == nullptr || cy == nullptr) return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

extern "C" BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT) {
    std::lock_guard lock(g_lock);
    ImageList* list = Find(handle);
    if (list == nullptr || dc == nullptr || index < 0 ||
        index >= static_cast<int>(list->pictures.size())) {
        return FALSE;
    }
    const Picture& picture = list->pictures[static_cast<size_t>(index)];
    for (int py = 0; py < list->cy; ++py) {
        for (int px = 0; px < list->cx; ++px) {
            size_t at = static_cast<size_t>(py) * list->cx + px;
            // Transparent pixels are skipped, leaving what the DC already shows there.
            if (picture.opaque[at]) SetPixel(dc, x + px, y + py, picture.colours[at]);
        }
    }
    return TRUE;
}

namespace ce::controls {

// On false, colour and opaque are left untouched. x and y need their own checks because x == cx
// would otherwise index the first pixel of the next row.
bool ImageListPixel(HIMAGELIST handle, int index, int x, int y, COLORREF& colour, bool& opaque) {
    std::lock_guard lock(g_lock);
    ImageList* list = Find(handle);
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->pictures.size()) || x < 0 ||
        y < 0 || x >= list->cx || y >= list->cy) {
        return false;
    }
    size_t at = static_cast<size_t>(y) * list->cx + x;
    colour = list->pictures[static_cast<size_t>(index)].colours[at];
    opaque = list->pictures[static_cast<size_t>(index)].opaque[at];
    return true;
}

}  // namespace ce::controls
