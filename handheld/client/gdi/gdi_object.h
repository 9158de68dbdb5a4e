// The GDI objects of a process (bitmaps, brushes, pens, fonts, device contexts) and the
// handle table that hands them out. A handle is an index and a generation number, never a
// pointer: a stale handle or one of another kind is refused, never followed.
#pragma once

#include <ce/gdi.h>

#include "gdi/bitmap.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace ce::fonts {
class FontInstance;
}

namespace ce::gdi {

enum class ObjectKind { Bitmap, Brush, Pen, Font, DC };

struct GdiObject {
    explicit GdiObject(ObjectKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    const ObjectKind kind;
    bool stock = false;  // stock and system colour objects are never deleted
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(ObjectKind::Bitmap) {}
    Bitmap pixels;
    bool dibSection = false;
    BITMAPINFOHEADER header{};          // as given to CreateDIBSection
    std::atomic<bool> selected{false};  // selected into a memory DC
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(ObjectKind::Brush) {}
    COLORREF color = 0;
    bool hollow = false;
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(ObjectKind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(ObjectKind::Font) {}
    LOGFONTW logFont{};
    // Resolved on first use and shared with every font of the same face, size and weight.
    std::shared_ptr<fonts::FontInstance> instance;
    std::once_flag resolveOnce;
};

// Insert gives the new object's handle (NULL when the table is full); Find gives the object
// of a live handle of that kind, else null with ERROR_INVALID_HANDLE set.
HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle);
// Removes the handle unless the object may not go now (stock, or a selected bitmap).
bool RemoveObject(HGDIOBJ handle);

template <class T>
std::shared_ptr<T> Find(HGDIOBJ handle, ObjectKind kind) {
    std::shared_ptr<GdiObject> o = FindObject(handle);
    if (!o || o->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<T>(o);
}

// Stock objects, made once per process.
HGDIOBJ StockObject(int index);
HBRUSH SystemColorBrush(int index);

// Normalises a system colour index (with or without SYS_COLOR_INDEX_FLAG); -1 when unknown.
int SystemColorIndex(int index);
COLORREF SystemColor(int index);

}  // namespace ce::gdi
