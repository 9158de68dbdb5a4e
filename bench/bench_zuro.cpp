// Speed of the grid window on a 480 x 640 screen (scale 2): a full paint of the top level with
// nine groups, their pictures and labels, and one pulse step with the repaint of the selected
// cell that it asks for.
#include <benchmark/benchmark.h>

#include "artwork_list.h"
#include "grid_paint.h"
#include "grid_pulse.h"
#include "grid_theme.h"
#include "tests/support/in_process_device.h"
#include "zuro.h"
#include "zuro_state.h"

#include <registry_values.h>
#include <shell_document.h>

#include <ce/gdi.h>
#include <ce/module.h>
#include <ce/registry.h>
#include <ce/resource.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <gif_lib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times painting of the grid window through a fixture, GridOnVga, which each benchmark creates for
// itself. Start writes the registry values and nine generated GIF strips, fills the document,
// makes the window and hands it the document; the destructor takes the window and the library's
// global state down again. The benchmarks then call the paint and pulse functions directly, with
// no message loop, and only those calls are timed. The menu tables come first because they are
// registered as the program's resources.
const CE_MENU_ITEM kTopItems[] = {{u"Today", 5004}, {u"Exit", 5005}};
const CE_MENU_ITEM kPageItems[] = {{u"Back", 5006}, {u"Next", 5007}};
const CE_MENU_ITEM kLastPageItems[] = {{u"Back", 5006}};
// Entries point at the arrays above and do not copy them, so those arrays need static storage.
// Menu 5001, for example, has the two commands 5004 and 5005.
const CE_MENU_RESOURCE kMenus[] = {{5001, kTopItems, CE_COUNTOF(kTopItems)},
                                   {5002, kPageItems, CE_COUNTOF(kPageItems)},
                                   {5003, kLastPageItems, CE_COUNTOF(kLastPageItems)}};
const CE_RESOURCE_TABLE kResources = {kMenus, CE_COUNTOF(kMenus), nullptr, 0, nullptr, 0, nullptr,
                                      0};

}  // namespace

CE_RESOURCE_TABLE_REGISTER(kResources);

namespace {

constexpr WCHAR kKey[] = u"\\Software\\Kavrel\\Sonvane";
constexpr WCHAR kInstall[] = u"\\Program Files\\Sonvane";

// A strip of four 96-pixel frames: a picture with a round grey mask, and its highlighted form.
bool WriteStrip(const std::string& path, int shade) {
    constexpr int P = 96;
    const int width = 4 * P;
    // The colour count must stay a power of two, or GifMakeMapObject returns null. Entry 1 fills
    // the picture, entry 3 its highlighted form, and entries 0 and 2 are the black and white of
    // the masks.
    GifColorType colors[4] = {{0, 0, 0},
                              {static_cast<GifByteType>(shade), 40, 90},
                              {255, 255, 255},
                              {40, static_cast<GifByteType>(shade), 200}};
    std::vector<GifPixelType> pixels(static_cast<size_t>(width) * P);
    for (int y = 0; y < P; ++y) {
        for (int x = 0; x < width; ++x) {
            const int frame = x / P;
            const int dx = x % P - P / 2;
            const int dy = y - P / 2;
            // The circle has radius 48 - 4 = 44. In the middle row, x = 104 lies in frame 1 with
            // dx = 8 - 48 = -40, and 1600 < 1936 makes it white; x = 96 has dx = -48, and 2304
            // leaves it black.
            const bool inside = dx * dx + dy * dy < (P / 2 - 4) * (P / 2 - 4);
            GifPixelType index = 0;
            if (frame == 0) index = 1;
            if (frame == 2) index = 3;
            if (frame % 2 == 1) index = inside ? 2 : 0;
            pixels[static_cast<size_t>(y) * width + x] = index;
        }
    }
    int error = 0;
    // Passing false lets an existing file of that name be overwritten.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    ColorMapObject* map = GifMakeMapObject(4, colors);
    // giflib wants the screen descriptor, then the image descriptor, then the lines. The image has
    // no map of its own, so it uses the global one.
    bool ok = EGifPutScreenDesc(gif, width, P, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, P, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < P; ++y) ok = EGifPutLine(gif, &pixels[y * width], width) == GIF_OK;
    // Reached after a failed write too, so the file is closed in both cases. giflib keeps its own
    // copy of the map, which leaves this one to be freed here.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return ok;
}

// A VGA device with nine groups and their pictures, and the grid window made on it.
struct GridOnVga {
    // Members are destroyed in reverse order after the destructor body has run, so the window goes
    // first, then the document it was given, and the device last.
    handheld::InProcessDevice device{"vga"};
    std::unique_ptr<ShellDocument> doc = std::make_unique<ShellDocument>();
    HWND grid = nullptr;

    // Returns false at the first step that fails. The destructor still runs then, which is why it
    // checks grid for null.
    bool Start() {
        if (!device.ok()) return false;
        // The size is in bytes and includes the terminating null: 22 characters give (22 + 1) * 2
        // = 46.
        RegWriteValue(HKEY_LOCAL_MACHINE, kKey, u"InstallPath", REG_SZ, kInstall,
                      static_cast<DWORD>((wcslen(kInstall) + 1) * sizeof(WCHAR)));
        DWORD on = 1;
        RegWriteValue(HKEY_LOCAL_MACHINE, kKey, u"Animations", REG_DWORD, &on, sizeof(on));
        const std::string items = device.HostPath("Program Files/Sonvane/Items");
        std::filesystem::create_directories(items);
        for (int i = 0; i < 9; ++i) {
            // Writes 000.gif to 008.gif, the same numbers the groups get as icon below. The shade
            // runs from 0 to 160 and so fits a colour byte.
            if (!WriteStrip(items + "/00" + std::to_string(i) + ".gif", 20 * i)) return false;
        }
        std::memset(doc.get(), 0, sizeof(ShellDocument));
        doc->groupCount = 9;
        const char16_t* titles[9] = {u"Bluetooth", u"Settings", u"Help",
                                     u"Headset A", u"Car kit",  u"Stereo phones",
                                     u"Headset B", u"Speaker",  u"Watch"};
        for (int g = 0; g < 9; ++g) {
            doc->groups[g].icon = static_cast<BYTE>(g);
            // Copies at most SHELL_TITLE_CHARS - 1 characters; the memset above has already zeroed
            // the last one, so even a title that fills the field stays terminated.
            wcsncpy(doc->groups[g].title, titles[g], SHELL_TITLE_CHARS - 1);
        }
        Zuro_SetScaleFactor(2, 2);
        Zuro_SetRegistryPath(kKey);
        grid = Zuro_CreateWND(GetModuleHandleW(nullptr), u"Sonvane.mainWND", u"Sonvane");
        if (!grid) return false;
        Zuro_CreateShell(doc.get());
        SendMessageW(grid, 21224, 1, 0);
        // Fewer than nine pictures would make painting cheaper and the figures misleading, so that
        // counts as a failed setup.
        return g_Artwork.count == 9;
    }
    ~GridOnVga() {
        if (grid) DestroyWindow(grid);
        ResetZuroLibrary();
        ReleasePaintBuffers();
    }
};

void BM_FullPaintTopLevel(benchmark::State& state) {
    GridOnVga vga;
    if (!vga.Start()) {
        state.SkipWithError("the grid could not be set up");
        return;
    }
    // A fixed fade makes every pass draw the same picture.
    g_Pulse.fade = 100;
    for (auto _ : state) {
        // Painting validates the window, so without this the second pass would find nothing to
        // repaint.
        InvalidateRect(vga.grid, nullptr, FALSE);
        PaintGridWindow(vga.grid);
    }
    RECT client{};
    GetClientRect(vga.grid, &client);
    state.counters["width"] = client.right;
    state.counters["height"] = client.bottom;
}
BENCHMARK(BM_FullPaintTopLevel)->Unit(benchmark::kMicrosecond);

void BM_PulseTickWithCellRepaint(benchmark::State& state) {
    GridOnVga vga;
    if (!vga.Start()) {
        state.SkipWithError("the grid could not be set up");
        return;
    }
    // Uses up the full repaint pending from setup, so that the loop measures the selected cell and
    // not the whole window.
    PaintGridWindow(vga.grid);
    for (auto _ : state) {
        // Start every step from a fresh selection, so each one fades and repaints the cell.
        RestartPulse();
        PulseTick();
        PaintGridWindow(vga.grid);
    }
}
BENCHMARK(BM_PulseTickWithCellRepaint)->Unit(benchmark::kMicrosecond);

// The drawing alone, into a memory bitmap, without the window's paint bookkeeping.
void BM_RenderTopLevel(benchmark::State& state) {
    GridOnVga vga;
    if (!vga.Start()) {
        state.SkipWithError("the grid could not be set up");
        return;
    }
    RECT client{};
    GetClientRect(vga.grid, &client);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    g_Pulse.fade = 100;
    for (auto _ : state) RenderGrid(dc, client.right, client.bottom, nullptr);
    // A bitmap must not be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
BENCHMARK(BM_RenderTopLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
