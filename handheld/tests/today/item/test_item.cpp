// A Today item library for the tests of the Today screen. Its entry point (ordinal 240) makes a
// child window that records every Today message it gets (TestItem_TakeLog) and answers as its
// record's flags say:
//   low byte  the height answered at the first refresh query (0: 20 pixels)
//   0x100     WM_TODAYCUSTOM_RECEIVEDSELECTION is answered FALSE (the item takes no selection)
//   0x200     the first WM_TODAYCUSTOM_USERNAVIGATION is answered TRUE (the item keeps the key)
// A stylus press posts TODAYM_TOOKSELECTION to the parent; painting asks the parent for the
// background; like every item library it unregisters its window class when it is unloaded.
// Built three ways: as described, without the entry point (TEST_ITEM_NO_ENTRY), and
// with an entry point that makes no window (TEST_ITEM_NO_WINDOW).
#include <ce/module.h>
#include <ce/today.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <string>

#define TEST_ITEM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct ItemState {
    std::u16string name;
    std::u16string className;  // registered by the entry point
    HINSTANCE instance = nullptr;
    DWORD flags = 0;
    DWORD height = 0;     // the height of the next TRUE answer
    bool resized = true;  // the next refresh query answers TRUE
    bool keptKey = false;
    std::string log;
};
ItemState g_item;

void Record(const char* what, WPARAM wParam) {
    g_item.log += ce::ToUtf8(g_item.name) + " " + what + " " + std::to_string(wParam) + "\n";
}

// Unused in the builds without a window.
[[maybe_unused]] LRESULT CALLBACK ItemProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_TODAYCUSTOM_QUERYREFRESHCACHE: {
            Record("refresh", 0);
            auto* record = reinterpret_cast<TODAYLISTITEM*>(lParam);
            if (!g_item.resized || record == nullptr) return FALSE;
            g_item.resized = false;
            record->cyp = g_item.height;
            return TRUE;
        }
        case WM_TODAYCUSTOM_RECEIVEDSELECTION:
            Record("received", wParam);
            return (g_item.flags & 0x100) ? FALSE : TRUE;
        case WM_TODAYCUSTOM_LOSTSELECTION:
            Record("lost", wParam);
            return TRUE;
        case WM_TODAYCUSTOM_USERNAVIGATION:
            Record("navigation", wParam);
            if ((g_item.flags & 0x200) && !g_item.keptKey) {
                g_item.keptKey = true;
                return TRUE;
            }
            return FALSE;
        case WM_TODAYCUSTOM_ACTION:
            Record("action", wParam);
            return 0;
        case WM_LBUTTONDOWN:
            PostMessageW(GetParent(hwnd), TODAYM_TOOKSELECTION, 0, 0);
            return 0;
        case WM_KEYDOWN:
            Record("key", wParam);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            TODAYDRAWWATERMARKINFO info{dc, {}, hwnd};
            GetClientRect(hwnd, &info.rc);
            SendMessageW(GetParent(hwnd), TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LPARAM>(&info));
            EndPaint(hwnd, &paint);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

#ifndef TEST_ITEM_NO_ENTRY
TEST_ITEM_EXPORT HWND ce_ordinal_240(TODAYLISTITEM* item, HWND parent) {
#ifdef TEST_ITEM_NO_WINDOW
    (void)item;
    (void)parent;
    return nullptr;
#else
    if (item == nullptr || !item->fEnabled) return nullptr;
    g_item.name = item->szName;
    g_item.flags = item->grfFlags;
    g_item.height = (item->grfFlags & 0xFF) != 0 ? (item->grfFlags & 0xFF) : 20;
    g_item.className = u"TodayTestItem." + g_item.name;
    g_item.instance = item->hinstDLL;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ItemProc;
    windowClass.hInstance = item->hinstDLL;
    windowClass.lpszClassName = g_item.className.c_str();
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, g_item.className.c_str(), item->szName, WS_VISIBLE | WS_CHILD, 0, 0,
                           0, 0, parent, nullptr, item->hinstDLL, nullptr);
#endif
}
#endif

TEST_ITEM_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH && !g_item.className.empty())
        UnregisterClassW(g_item.className.c_str(), g_item.instance);
    return TRUE;
}

// The messages recorded since the last call, one "name message wParam" line each.
TEST_ITEM_EXPORT const char* TestItem_TakeLog() {
    static std::string taken;
    taken = std::move(g_item.log);
    g_item.log.clear();
    return taken.c_str();
}

// The next refresh query answers TRUE with this height.
TEST_ITEM_EXPORT void TestItem_Resize(DWORD height) {
    g_item.height = height;
    g_item.resized = true;
}
