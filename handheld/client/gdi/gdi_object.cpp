// The handle table of the process's GDI objects, the stock objects and the system colours.
#include "gdi/gdi_object.h"

#include <ce/handheld.h>

#include <array>
#include <mutex>
#include <vector>

namespace ce::gdi {
namespace {

// Handles are (generation << 20) | (index + 1): below 2^31, never zero, and a slot reused
// for another object gets a new generation, so an old handle stops matching.
constexpr uintptr_t kIndexBits = 20;
// The low 20 bits hold index + 1, so the largest value stored there is 0xFFFFF.
constexpr uintptr_t kIndexMask = (uintptr_t{1} << kIndexBits) - 1;
// Eleven bits of generation above twenty bits of index make 31, so the largest handle is
// 0x7FFFFFFF, the same bound that Decode checks.
constexpr uintptr_t kGenerationMask = 0x7FF;

// A freed slot keeps its place with a null object and an already advanced generation, ready for
// the next insert. Read or change it only under the table's lock, since growth of the vector can
// move every slot.
struct Slot {
    std::shared_ptr<GdiObject> object;
    uintptr_t generation = 1;
};

struct HandleTable {
    std::mutex lock;
    std::vector<Slot> slots;
    std::vector<size_t> freeSlots;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable;  // lives until exit, past static destructors
    return *table;
}

// Checks the form of a handle, not whether it is live; FindObject and RemoveObject compare the
// generation afterwards. For example 0x00300005 gives index 4 and generation 3. Zero low bits are
// refused because subtracting 1 would wrap to a huge index.
bool Decode(HGDIOBJ handle, size_t& index, uintptr_t& generation) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value == 0 || value > 0x7FFFFFFF || (value & kIndexMask) == 0) return false;
    index = (value & kIndexMask) - 1;
    generation = value >> kIndexBits;
    return true;
}

// The stock flag is set before the insert, so no other thread can find the handle while the brush
// still looks deletable.
HGDIOBJ MakeStockBrush(COLORREF color, bool hollow) {
    auto brush = std::make_shared<BrushObject>();
    brush->color = color;
    brush->hollow = hollow;
    brush->stock = true;
    return InsertObject(brush);
}

HGDIOBJ MakeStockPen(COLORREF color, int style) {
    auto pen = std::make_shared<PenObject>();
    pen->color = color;
    pen->style = style;
    pen->stock = true;
    return InsertObject(pen);
}

HGDIOBJ MakeStockFont() {
    auto font = std::make_shared<FontObject>();
    font->stock = true;
    font->logFont.lfHeight = 0;
    font->logFont.lfWeight = FW_NORMAL;
    // The array's length includes the terminating zero, so the loop copies seven units and the
    // face name ends properly.
    const char16_t face[] = u"Tahoma";
    for (size_t i = 0; i < sizeof(face) / sizeof(face[0]); ++i)
        font->logFont.lfFaceName[i] = face[i];
    return InsertObject(font);
}

constexpr int kSystemColorCount = COLOR_GRADIENTINACTIVECAPTION + 1;

}  // namespace

// Takes a share of the object and reuses the most recently freed slot before growing the table.
// When the table is full, the argument's own reference is dropped on return.
HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    size_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        // The last index handed out is 0xFFFFE, stored as 0xFFFFF. One slot more would carry into
        // the generation bits.
        if (t.slots.size() >= kIndexMask) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        index = t.slots.size();
        t.slots.emplace_back();
    }
    Slot& slot = t.slots[index];
    slot.object = std::move(object);
    // The generation was advanced when the slot was freed, so it is used as it stands. The first
    // object of a new table gets 0x00100001.
    return reinterpret_cast<HGDIOBJ>((slot.generation << kIndexBits) | (index + 1));
}

// The returned reference keeps the object alive even if another thread removes the handle
// meanwhile. No error code is set here; Find and the API functions do that.
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle) {
    size_t index;
    uintptr_t generation;
    if (!Decode(handle, index, generation)) return nullptr;
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (index >= t.slots.size() || t.slots[index].generation != generation) return nullptr;
    return t.slots[index].object;
}

bool RemoveObject(HGDIOBJ handle) {
    size_t index;
    uintptr_t generation;
    if (!Decode(handle, index, generation)) return false;
    std::shared_ptr<GdiObject> doomed;  // released after the lock, outside the table
    HandleTable& t = Table();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        if (index >= t.slots.size()) return false;
        Slot& slot = t.slots[index];
        if (slot.generation != generation || !slot.object) return false;
        // Reports success without removing anything, so deleting a stock object looks fine to the
        // caller and its handle keeps working.
        if (slot.object->stock) return true;
        if (slot.object->kind == ObjectKind::Bitmap &&
            static_cast<BitmapObject&>(*slot.object).selected.load()) {
            return false;
        }
        doomed = std::move(slot.object);
        // Cycles through 1 to 0x7FF and skips zero: 1 becomes 2, and 0x7FF % 0x7FF + 1 gives 1
        // again. It has to change before the index goes on the free list, or the old handle would
        // match the slot's next object.
        slot.generation = (slot.generation % kGenerationMask) + 1;
        t.freeSlots.push_back(index);
    }
    return true;
}

// The first call builds the whole table, whatever index it asks for. Indices within range that
// have no entry stay null from the value-initialised array.
HGDIOBJ StockObject(int index) {
    static const std::array<HGDIOBJ, SYSTEM_FONT + 1> stock = [] {
        std::array<HGDIOBJ, SYSTEM_FONT + 1> s{};
        s[WHITE_BRUSH] = MakeStockBrush(RGB(255, 255, 255), false);
        s[LTGRAY_BRUSH] = MakeStockBrush(RGB(192, 192, 192), false);
        s[GRAY_BRUSH] = MakeStockBrush(RGB(128, 128, 128), false);
        s[DKGRAY_BRUSH] = MakeStockBrush(RGB(64, 64, 64), false);
        s[BLACK_BRUSH] = MakeStockBrush(RGB(0, 0, 0), false);
        s[NULL_BRUSH] = MakeStockBrush(0, true);
        s[WHITE_PEN] = MakeStockPen(RGB(255, 255, 255), PS_SOLID);
        s[BLACK_PEN] = MakeStockPen(RGB(0, 0, 0), PS_SOLID);
        s[NULL_PEN] = MakeStockPen(0, PS_NULL);
        s[SYSTEM_FONT] = MakeStockFont();
        return s;
    }();
    if (index < 0 || index > SYSTEM_FONT) return nullptr;
    return stock[static_cast<size_t>(index)];
}

int SystemColorIndex(int index) {
    index &= ~SYS_COLOR_INDEX_FLAG;
    if (index < 0 || index >= kSystemColorCount) return -1;
    return index;
}

// Expects an index without SYS_COLOR_INDEX_FLAG, as SystemColorIndex returns it; a flagged one
// would fall through to black.
COLORREF SystemColor(int index) {
    const ce::DeviceProfile& profile = ce::Profile();
    switch (index) {
        case COLOR_HIGHLIGHT:
        case COLOR_ACTIVECAPTION:
        case COLOR_GRADIENTACTIVECAPTION:
            return profile.highlightColor;
        case COLOR_WINDOW:
        case COLOR_MENU:
        case COLOR_STATIC:
        case COLOR_INFOBK:
            return profile.windowColor;
        case COLOR_HIGHLIGHTTEXT:
        case COLOR_CAPTIONTEXT:
        case COLOR_BTNHIGHLIGHT:
            return RGB(255, 255, 255);
        case COLOR_SCROLLBAR:
        case COLOR_BTNFACE:
        case COLOR_3DLIGHT:
        case COLOR_INACTIVECAPTION:
        case COLOR_INACTIVEBORDER:
        case COLOR_ACTIVEBORDER:
        case COLOR_APPWORKSPACE:
        case COLOR_BACKGROUND:
        case COLOR_GRADIENTINACTIVECAPTION:
            return RGB(192, 192, 192);
        case COLOR_BTNSHADOW:
        case COLOR_GRAYTEXT:
            return RGB(128, 128, 128);
        default:  // window text, frame, menu text, button text, dark shadow, info text
            return RGB(0, 0, 0);
    }
}

HBRUSH SystemColorBrush(int index) {
    // One brush per system colour, made on first use; the colours come from the profile,
    // which does not change while the process runs.
    static std::array<std::atomic<HGDIOBJ>, kSystemColorCount> brushes{};
    static std::mutex makeLock;
    int i = SystemColorIndex(index);
    if (i < 0) return nullptr;
    // The atomic load lets later calls skip the mutex. The second load under the lock stops two
    // threads that both saw null from making two brushes.
    HGDIOBJ b = brushes[static_cast<size_t>(i)].load();
    if (b == nullptr) {
        std::lock_guard<std::mutex> guard(makeLock);
        b = brushes[static_cast<size_t>(i)].load();
        if (b == nullptr) {
            // InsertObject takes the table's lock while makeLock is held, so code holding the
            // table's lock must not call this function. If the table is full, null is stored and
            // the next call tries again.
            b = MakeStockBrush(SystemColor(i), false);
            brushes[static_cast<size_t>(i)].store(b);
        }
    }
    return static_cast<HBRUSH>(b);
}

}  // namespace ce::gdi
