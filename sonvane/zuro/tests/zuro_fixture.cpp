// The grid tests' device, host, clock, bitmaps and pictures.
#include "zuro_fixture.h"

#include "grid_paint.h"
#include "grid_transition.h"

#include <debug_log.h>
#include <registry_values.h>

#include <ce/handheld.h>
#include <ce/module.h>
#include <ce/registry.h>
#include <ce/resource.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace zurotest {

namespace {

// The host program's resources, as `main` carries them.
const CE_MENU_ITEM kTopItems[] = {{u"Today", 5004}, {u"Exit", 5005}};
const CE_MENU_ITEM kPageItems[] = {{u"Back", 5006}, {u"Next", 5007}};
const CE_MENU_ITEM kLastPageItems[] = {{u"Back", 5006}};
// Bars reports these same menu ids as plain numbers, so an id changed here has to be changed there
// too.
const CE_MENU_RESOURCE kMenus[] = {{5001, kTopItems, CE_COUNTOF(kTopItems)},
                                   {5002, kPageItems, CE_COUNTOF(kPageItems)},
                                   {5003, kLastPageItems, CE_COUNTOF(kLastPageItems)}};
// One value for each pixel of the 2 x 2 image declared below.
const DWORD kIconPixels[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
const CE_ICON_IMAGE kIconImages[] = {{2, kIconPixels}};
const CE_ICON_RESOURCE kIcons[] = {{101, kIconImages, CE_COUNTOF(kIconImages)}};
const CE_RESOURCE_TABLE kResources = {
    kMenus, CE_COUNTOF(kMenus), kIcons, CE_COUNTOF(kIcons), nullptr, 0, nullptr, 0};

// Time stands still until a test calls SetNow, so anything the library measures with this clock is
// exact and repeatable.
DWORD g_now = 1000;
DWORD FakeTicks() {
    return g_now;
}

// Stands in for the pause of the transitions. It returns at once and leaves g_now alone, so the
// tests don't wait for an animation.
void NoPause(DWORD) {}

}  // namespace

}  // namespace zurotest

CE_RESOURCE_TABLE_REGISTER(zurotest::kResources);

namespace zurotest {

// GoogleTest prints the calls through this operator when a comparison fails. It has to be in the
// namespace of Call to be found.
std::ostream& operator<<(std::ostream& out, const Call& call) {
    return out << "{" << call.code << ", " << call.a << ", " << call.b << ", " << call.c << "}";
}

// Built on first use and shared by the whole test program; SetUp assigns a fresh Host so that no
// calls or answers carry over.
Host& TheHost() {
    static Host host;
    return host;
}

// The size decides how the data is read; with any other size, such as 0, the three fields stay 0.
// The bytes are copied with memcpy because nothing is known about the alignment of data.
int RecordingCallback(int code, void* data, int size) {
    Call call{code, 0, 0, 0};
    if (size == 4) {
        int32_t value;
        std::memcpy(&value, data, 4);
        call.a = value;
    } else if (size == 2) {
        uint16_t value;
        std::memcpy(&value, data, 2);
        call.a = value;
    } else if (size == 12) {
        // This branch relies on ExeciRecord being exactly 12 bytes long, since the copy takes the
        // size of the record and not the size passed in.
        ExeciRecord record;
        std::memcpy(&record, data, sizeof(record));
        call.a = record.type;
        call.b = record.group;
        call.c = record.poz;
    }
    // Recorded before the hook runs, so calls the hook causes come after this one in the list. The
    // answer is looked up after the hook, which can therefore still change it.
    TheHost().calls.push_back(call);
    auto during = TheHost().during.find(code);
    if (during != TheHost().during.end()) during->second();
    auto answer = TheHost().answers.find(code);
    return answer == TheHost().answers.end() ? 1 : answer->second;
}

void SetNow(DWORD ticks) {
    g_now = ticks;
}
DWORD Now() {
    return g_now;
}

TestBitmap::TestBitmap(int w, int h, COLORREF fill) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // The negative height makes the rows run from the top down, so pixel (x, y) is at pixels[y *
    // width + x]. At 32 bits a pixel, the rows need no padding.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = static_cast<uint32_t*>(bits);
    previous = SelectObject(dc, bitmap);
    Fill(fill);
}

TestBitmap::~TestBitmap() {
    // The bitmap has to be out of the DC before it is deleted, because GDI does not delete an
    // object that is still selected. The pixel memory goes with the bitmap.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

COLORREF TestBitmap::At(int x, int y) const {
    // Swaps red and blue between the two layouts and drops the top byte: the pixel 0x00112233
    // comes back as the COLORREF 0x00332211. There is no range check, so x and y must be inside
    // the bitmap.
    const uint32_t p = pixels[y * width + x];
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

void TestBitmap::Set(int x, int y, COLORREF c) {
    pixels[y * width + x] = ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
}

void TestBitmap::Fill(COLORREF color) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) Set(x, y, color);
    }
}

bool WriteStripGif(const std::string& hostPath, int P, const std::vector<FramePainter>& frames) {
    const int width = P * static_cast<int>(frames.size());
    std::vector<COLORREF> palette;
    std::vector<GifPixelType> indexes(static_cast<size_t>(width) * P);
    for (int y = 0; y < P; ++y) {
        for (int x = 0; x < width; ++x) {
            // Finds the frame and the column within it: with P = 2, x = 3 is column 1 of frame 1.
            const COLORREF c = frames[x / P](x % P, y);
            auto found = std::find(palette.begin(), palette.end(), c);
            if (found == palette.end()) {
                // The 257th colour has no index in a byte, so the function gives up here, before
                // any file is created.
                if (palette.size() == 256) return false;
                palette.push_back(c);
                // push_back can move the palette in memory, so the iterator is taken again.
                found = palette.end() - 1;
            }
            indexes[static_cast<size_t>(y) * width + x] =
                static_cast<GifPixelType>(found - palette.begin());
        }
    }
    // A GIF colour table has a power of two entries, at least 2. Three colours need 2 bits and so
    // 4 entries; the unused one stays black.
    int bits = 1;
    while ((1 << bits) < static_cast<int>(palette.size())) ++bits;
    std::vector<GifColorType> colors(1u << bits);
    for (size_t i = 0; i < palette.size(); ++i) {
        // A COLORREF has red in its low byte, so 0x00FF0000 is pure blue.
        colors[i].Red = palette[i] & 0xFF;
        colors[i].Green = (palette[i] >> 8) & 0xFF;
        colors[i].Blue = (palette[i] >> 16) & 0xFF;
    }
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    int error = 0;
    GifFileType* gif = EGifOpenFileName(hostPath.c_str(), false, &error);
    if (!gif) return false;
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(colors.size()), colors.data());
    // The first step that fails skips the rest and the rows below, but the file is still closed
    // and the map still freed. The library copies the map, so this one remains ours to free.
    bool ok = map && EGifPutScreenDesc(gif, width, P, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, P, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < P; ++y) {
        ok = EGifPutLine(gif, &indexes[static_cast<size_t>(y) * width], width) == GIF_OK;
    }
    EGifCloseFile(gif, &error);
    if (map) GifFreeMapObject(map);
    return ok;
}

void SetTitle(WCHAR (&title)[SHELL_TITLE_CHARS], const std::u16string& text) {
    // Clears what an earlier, longer title left. A text that fills the whole array has no
    // terminating zero, so readers must stop at SHELL_TITLE_CHARS.
    std::fill(std::begin(title), std::end(title), 0);
    std::copy_n(text.begin(), std::min<size_t>(text.size(), SHELL_TITLE_CHARS), title);
}

std::unique_ptr<ShellDocument> MakeDocument(int groups, int items) {
    auto doc = std::make_unique<ShellDocument>();
    std::memset(doc.get(), 0, sizeof(ShellDocument));
    // The counts are stored as asked, while the loops fill no more than the arrays hold. A test
    // can thus build a document whose count is larger than its arrays.
    doc->groupCount = static_cast<BYTE>(groups);
    for (int g = 0; g < std::min(groups, SHELL_MAX_GROUPS); ++g) {
        ShellGroup& group = doc->groups[g];
        group.icon = static_cast<BYTE>(g);
        group.itemCount = static_cast<BYTE>(items);
        SetTitle(group.title, u"G" + ce::FromUtf8(std::to_string(g)));
        for (int k = 0; k < std::min(items, SHELL_MAX_ITEMS); ++k) {
            group.items[k].icon = static_cast<BYTE>(k);
            SetTitle(group.items[k].title, u"I" + ce::FromUtf8(std::to_string(k)));
        }
    }
    return doc;
}

void ZuroTest::SetUp() {
    // Comes first because the registry write below needs a working device. If it fails, the test
    // body does not run, though TearDown still does.
    ASSERT_TRUE(device_.ok()) << device_.error();
    // The library's state is global and outlives a test, so it is cleared on the way in as well as
    // on the way out.
    ResetZuroLibrary();
    ReleasePaintBuffers();
    SetTransitionSleep(NoPause);
    TheHost() = Host{};
    g_now = 1000;
    ce::SetTickSource(FakeTicks);
    RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"InstallPath", REG_SZ, kInstallPath,
                  static_cast<DWORD>((wcslen(kInstallPath) + 1) * sizeof(WCHAR)));
}

void ZuroTest::TearDown() {
    // The window goes first, while the library state and the callback its messages may need are
    // still in place.
    if (grid_ && IsWindow(grid_)) DestroyWindow(grid_);
    grid_ = nullptr;
    ResetZuroLibrary();
    ReleasePaintBuffers();
    SetTransitionSleep(nullptr);
    ce::SetTickSource(nullptr);
    SetDebugSwitch(0);
    SetDebugLogFileBuilder(nullptr);
}

HWND ZuroTest::CreateGrid(int sfx, int sfy) {
    // The setters come before the creation, since creating the window already calls the host and
    // reads the registry. The result replaces grid_ even when it is null.
    Zuro_SetScaleFactor(sfx, sfy);
    Zuro_RegisterCallback(RecordingCallback);
    Zuro_SetRegistryPath(SONVANE_REGISTRY_KEY);
    grid_ = Zuro_CreateWND(GetModuleHandleW(nullptr), u"Sonvane.mainWND", u"Sonvane");
    return grid_;
}

std::string ZuroTest::ItemsFolder() const {
    return device_.HostPath("Program Files/Sonvane/Items");
}

void ZuroTest::WriteRegistryDword(const WCHAR* name, DWORD value) {
    RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, name, REG_DWORD, &value, sizeof(value));
}

void ZuroTest::WriteRegistryText(const WCHAR* name, const std::u16string& text) {
    RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, name, REG_SZ, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

LRESULT ZuroTest::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The window belongs to this thread, so its procedure runs directly and has finished when this
    // returns.
    return SendMessageW(grid_, msg, wParam, lParam);
}

void ZuroTest::RunPostedCommands() {
    MSG msg;
    // The filter takes only WM_COMMAND and leaves other messages in the queue. Commands posted
    // while one is being handled are picked up by the same loop.
    while (PeekMessageW(&msg, grid_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        DispatchMessageW(&msg);
    }
}

std::vector<int> ZuroTest::Bars() const {
    const GridWindowState& s = g_Zuro.state;
    std::vector<int> bars;
    // IsWindow leaves out a handle that is still stored although its bar has been destroyed.
    if (s.topMenuBar && IsWindow(s.topMenuBar)) bars.push_back(5001);
    if (s.pageMenuBar && IsWindow(s.pageMenuBar)) bars.push_back(5002);
    if (s.lastPageMenuBar && IsWindow(s.lastPageMenuBar)) bars.push_back(5003);
    return bars;
}

std::vector<Call> ZuroTest::TakeCalls() {
    // Hands over the recorded calls and leaves an empty list, so the next take holds only what
    // came after this one.
    return std::exchange(TheHost().calls, {});
}

}  // namespace zurotest
