// Speed of the Today item on a 480 x 640 screen (scale 2): drawing the whole item (the Today
// screen's background under it, the icon, `main` and seven device buttons with their pictures
// through their masks, and the labels), as it happens for every repaint of the row.
#include <benchmark/benchmark.h>

#include "item_attach.h"
#include "item_drawing.h"
#include "item_window.h"
#include "tests/support/in_process_device.h"
#include "today_state.h"

#include <registry_values.h>
#include <shell_document.h>

#include <ce/gdi.h>
#include <ce/module.h>
#include <ce/registry.h>
#include <ce/today.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr WCHAR kInstall[] = u"\\Program Files\\Sonvane";

// The stand-in Today screen: its background is a plain fill.
LRESULT CALLBACK ScreenProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == TODAYM_DRAWWATERMARK) {
        auto* info = reinterpret_cast<TODAYDRAWWATERMARKINFO*>(lParam);
        HBRUSH brush = CreateSolidBrush(RGB(0xE0, 0xE8, 0xF8));
        FillRect(info->hdc, &info->rc, brush);
        DeleteObject(brush);
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A VGA device with the installed artwork, a document of seven headsets and the item made in a
// stand-in Today screen window.
struct ItemOnVga {
    handheld::InProcessDevice device{"vga"};
    HWND screen = nullptr;
    HWND item = nullptr;

    bool Start() {
        if (!device.ok()) return false;
        RegWriteValue(HKEY_LOCAL_MACHINE, TODAY_REGISTRY_KEY, u"InstallPath", REG_SZ, kInstall,
                      sizeof(kInstall));
        std::error_code error;
        const std::string items = device.HostPath("Program Files/Sonvane/Items");
        std::filesystem::create_directories(items, error);
        std::filesystem::copy(TODAY_ARTWORK_VGA, items, error);
        if (error) return false;
        InitTodayStatics();
        if (!TodayDllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH)) return false;

        auto document = std::make_unique<ShellDocument>();
        std::memset(document.get(), 0, sizeof(ShellDocument));
        document->groupCount = 10;
        const char16_t* titles[7] = {u"Headset A", u"Car kit", u"Stereo phones", u"Headset B",
                                     u"Speaker",   u"Watch",   u"Sport buds"};
        for (int i = 0; i < 7; ++i) {
            ShellGroup& group = document->groups[3 + i];
            SetShellTitle(group.title, titles[i]);
            group.kind = i % 2 == 0 ? GROUP_STEREO : GROUP_HANDSFREE;
            group.inRange = i % 3 == 0 ? 0 : 1;
        }
        CFG_SaveShell(g_Today.shellPath, document.get());

        WNDCLASSW wc{};
        wc.lpfnWndProc = ScreenProc;
        wc.lpszClassName = u"BenchToday";
        RegisterClassW(&wc);
        screen =
            CreateWindowExW(0, u"BenchToday", u"Desktop", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        TODAYLISTITEM record{};
        record.fEnabled = TRUE;
        item = InitializeCustomItem(&record, screen);
        if (item == nullptr) return false;
        SendMessageW(item, WM_TODAYCUSTOM_QUERYREFRESHCACHE, 0, reinterpret_cast<LPARAM>(&record));
        MoveWindow(item, 0, 0, 480, static_cast<int>(record.cyp), FALSE);
        // The row's second device has the focus while the Today screen has it selected.
        SendMessageW(item, WM_TODAYCUSTOM_RECEIVEDSELECTION, VK_DOWN, 0);
        g_Today.focus = 3;
        return g_Today.buttonCount == 9 && g_Today.pictures.slot[PICTURE_STEREO] != nullptr;
    }
    ~ItemOnVga() {
        if (screen != nullptr) DestroyWindow(screen);
        TodayDllMain(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH);
        ResetTodayState();
    }
};

void BM_DrawWholeItemWithSevenDevices(benchmark::State& state) {
    ItemOnVga vga;
    if (!vga.Start()) {
        state.SkipWithError("the item could not be set up");
        return;
    }
    RECT client{};
    GetClientRect(vga.item, &client);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (auto _ : state) Redraw(dc);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    state.counters["width"] = client.right;
    state.counters["height"] = client.bottom;
}
BENCHMARK(BM_DrawWholeItemWithSevenDevices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
