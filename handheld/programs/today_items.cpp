// Reading, loading and unloading the Today screen's items.
#include "today_items.h"

#include "registry_reading.h"
#include "today_log.h"

#include <ce/module.h>
#include <ce/registry.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <algorithm>
#include <optional>
#include <string>

namespace handheld::programs {
namespace {

// The record of one item key; nullopt (logged) when it is not a library item to show.
std::optional<TODAYLISTITEM> ReadRecord(HKEY items, const std::u16string& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(items, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // A record that starts zeroed keeps its last character zero, so a copy of at most MAX_ITEMNAME
    // - 1 characters is always terminated; the path copy below relies on the same.
    TODAYLISTITEM record{};
    wcsncpy(record.szName, name.c_str(), MAX_ITEMNAME - 1);
    const DWORD type = ReadRegistryDword(key, u"Type").value_or(tlitCustom);
    // A path of MAX_PATH characters or more reads as empty, so the copy into szDLLPath never cuts
    // one short.
    const std::u16string library = ReadRegistryText(key, u"DLL", MAX_PATH);
    record.tlit = tlitCustom;
    record.fEnabled = ReadRegistryDword(key, u"Enabled").value_or(0) != 0 ? TRUE : FALSE;
    record.dwOrder = ReadRegistryDword(key, u"Order").value_or(0);
    record.fOptions = ReadRegistryDword(key, u"Options").value_or(0) != 0 ? TRUE : FALSE;
    record.grfFlags = ReadRegistryDword(key, u"Flags").value_or(0);
    wcsncpy(record.szDLLPath, library.c_str(), MAX_PATH - 1);
    // Closed before the checks, so that none of the returns below leaves the key open.
    RegCloseKey(key);

    if (!record.fEnabled) return std::nullopt;  // switched off in the settings: not logged
    // Tested after fEnabled, so that an item switched off logs nothing, whatever its type or path.
    if (type != tlitCustom) {
        TodayLog(u"item " + name + u": type " + ce::FromUtf8(std::to_string(type)) +
                 u" is not a library item; left out");
        return std::nullopt;
    }
    if (library.empty()) {
        TodayLog(u"item " + name + u": no library path (\"DLL\"); left out");
        return std::nullopt;
    }
    return record;
}

// Loads one item; null (logged) when it cannot be shown.
std::unique_ptr<TodayItem> LoadItem(const TODAYLISTITEM& record, HWND parent) {
    const std::u16string name = record.szName;
    const std::u16string path = record.szDLLPath;
    auto item = std::make_unique<TodayItem>();
    // The item keeps its own copy on the heap. The entry point gets the address of this copy,
    // which stays the same when the unique_ptr moves into the list.
    item->record = record;
    item->library = LoadLibraryW(path.c_str());
    if (item->library == nullptr) {
        TodayLog(u"item " + name + u": cannot load " + path + u" (error " +
                 ce::FromUtf8(std::to_string(GetLastError())) + u"); left out");
        return nullptr;
    }
    auto initialize = reinterpret_cast<PFNCUSTOMINITIALIZEITEM>(
        GetProcAddressW(item->library, MAKEINTRESOURCE(TODAY_ORDINAL_INITIALIZE_ITEM)));
    if (initialize == nullptr) {
        TodayLog(u"item " + name + u": " + path + u" has no entry point at ordinal 240; left out");
        // TodayItem has no destructor that unloads, so each failure after LoadLibraryW has to free
        // the library itself.
        FreeLibrary(item->library);
        return nullptr;
    }
    // Set before the call, so that the entry point finds its own module in the record; hwndCustom
    // can only follow once the window exists.
    item->record.hinstDLL = item->library;
    item->window = initialize(&item->record, parent);
    if (item->window == nullptr) {
        TodayLog(u"item " + name + u": its entry point made no window; left out");
        FreeLibrary(item->library);
        return nullptr;
    }
    item->record.hwndCustom = item->window;
    TodayLog(u"item " + name + u": shown from " + path);
    return item;
}

}  // namespace

// Enumerates the subkeys, lets ReadRecord drop those not to be shown, then sorts what is left. A
// missing items key gives an empty list and no log line.
std::vector<TODAYLISTITEM> ReadTodayItemRecords() {
    std::vector<TODAYLISTITEM> records;
    HKEY items = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTodayItemsKey, 0, KEY_READ, &items) != ERROR_SUCCESS)
        return records;
    for (DWORD index = 0;; ++index) {
        WCHAR name[256] = {};
        DWORD chars = 256;
        LONG result = RegEnumKeyExW(items, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS) continue;
        // chars leaves out the terminating zero: a name of 31 characters passes, one of 32 is left
        // out.
        if (chars >= MAX_ITEMNAME) {
            TodayLog(u"item " + std::u16string(name) +
                     u": name longer than 31 characters; left out");
            continue;
        }
        if (auto record = ReadRecord(items, name)) records.push_back(*record);
    }
    RegCloseKey(items);
    // Names decide between equal orders, compared by character code: (2, "b"), (0, "z"), (2, "a")
    // become z, a, b, and capitals come before small letters.
    std::stable_sort(records.begin(), records.end(),
                     [](const TODAYLISTITEM& a, const TODAYLISTITEM& b) {
                         if (a.dwOrder != b.dwOrder) return a.dwOrder < b.dwOrder;
                         return std::u16string(a.szName) < std::u16string(b.szName);
                     });
    return records;
}

TodayItems LoadTodayItems(HWND parent) {
    TodayItems items;
    for (const TODAYLISTITEM& record : ReadTodayItemRecords()) {
        if (auto item = LoadItem(record, parent)) items.push_back(std::move(item));
    }
    return items;
}

// Each window goes before its library, because destroying a window sends it messages that the
// library's code may handle. The list ends up empty, so a second call does nothing.
void UnloadTodayItems(TodayItems& items) {
    for (auto& item : items) {
        if (item->window != nullptr) DestroyWindow(item->window);
        if (item->library != nullptr) FreeLibrary(item->library);
    }
    items.clear();
}

}  // namespace handheld::programs
