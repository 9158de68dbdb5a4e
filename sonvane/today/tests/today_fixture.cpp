// The Today item's test bench: device files, pictures, the stand-in Today screen, drawing.
#include "today_fixture.h"

#include "debug_log.h"
#include "item_attach.h"
#include "item_window.h"
#include "registry_values.h"

#include "gif_writer.h"

#include <ce/handheld.h>
#include <ce/module.h>
#include <ce/registry.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace todaytest {

// The fixture prepares a device with registry values, strings and pictures, attaches the item's
// code by hand and plays the Today screen as the item's parent. A test then writes a document,
// calls CreateItem and sends messages; results are read from g_Today, from the parent's record in
// g_Parent, from the log file or from a bitmap the item draws into. This colour table joins both
// ends: SetUp paints the picture files with it, and the tests look up the same colours to tell
// which picture was drawn.
const StripColours STRIP_COLOURS[] = {
    {PICTURE_MAIN, RGB(0, 0, 255), RGB(0, 255, 255)},
    {PICTURE_STEREO_AWAY, RGB(153, 0, 0), RGB(153, 153, 0)},
    {PICTURE_STEREO, RGB(0, 255, 0), RGB(0, 102, 0)},
    {PICTURE_HANDSFREE_AWAY, RGB(204, 0, 102), RGB(102, 0, 204)},
    {PICTURE_HANDSFREE, RGB(0, 0, 102), RGB(0, 102, 204)},
    {PICTURE_BACK, RGB(255, 0, 255), RGB(255, 255, 0)},
};
const size_t STRIP_COLOUR_COUNT = std::size(STRIP_COLOURS);

// An unlisted slot gives 0, black, which no strip uses, so a comparison with a drawn strip fails
// instead of matching by chance.
COLORREF NormalColour(int slot) {
    for (const StripColours& c : STRIP_COLOURS) {
        if (c.slot == slot) return c.normal;
    }
    return 0;
}

COLORREF HighlightedColour(int slot) {
    for (const StripColours& c : STRIP_COLOURS) {
        if (c.slot == slot) return c.highlighted;
    }
    return 0;
}

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

struct ParentRecord {
    std::vector<UINT> messages;
};
// A window procedure has no fixture object to write to, so the record is global; SetUp clears it
// to keep tests apart.
ParentRecord g_Parent;

// The stand-in Today screen: text colour, its background (one plain colour) under the item, and
// a record of what the item sent or posted.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case TODAYM_GETCOLOR:
            g_Parent.messages.push_back(msg);
            return wParam == TODAYCOLOR_TEXT ? TEXT_COLOR : 0;
        case TODAYM_DRAWWATERMARK: {
            g_Parent.messages.push_back(msg);
            auto* info = reinterpret_cast<TODAYDRAWWATERMARKINFO*>(lParam);
            HBRUSH brush = CreateSolidBrush(WATERMARK_COLOR);
            // Fills only the rectangle the item passed, in the item's own DC, so the colour shows
            // wherever no picture or label covers it.
            FillRect(info->hdc, &info->rc, brush);
            DeleteObject(brush);
            return TRUE;
        }
        case TODAYM_TOOKSELECTION:
            g_Parent.messages.push_back(msg);
            return 0;
        default:
            // Messages that end up here are not recorded, so TakeParentMessages can report only
            // the three kinds handled above.
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void Put(artwork::RgbImage& image, int x, int y, COLORREF colour) {
    // The image keeps separate bytes in the order red, green, blue, so the COLORREF is taken apart
    // instead of copied as one number.
    uint8_t* p = image.at(x, y);
    p[0] = GetRValue(colour);
    p[1] = GetGValue(colour);
    p[2] = GetBValue(colour);
}

// A frame of w x h at x0: picture frames in one colour; mask frames white but for the clear
// corner.
void PaintFrame(artwork::RgbImage& image, int x0, int y0, int w, int h, COLORREF colour, bool mask,
                int corner) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Black in a mask lets the background through and white shows the picture. With a
            // corner of 4, pixel (3, 3) is black and (4, 3) white. For a mask the colour argument
            // is ignored.
            const bool clear = mask && x < corner && y < corner;
            Put(image, x0 + x, y0 + y, mask ? (clear ? kBlack : kWhite) : colour);
        }
    }
}

}  // namespace

std::unique_ptr<ShellDocument> MakeDocument(const std::vector<Device>& devices) {
    auto document = std::make_unique<ShellDocument>();
    // itemCount serves as the insertion index below and must start at 0; unused groups, titles and
    // padding are zero in the file as well.
    std::memset(document.get(), 0, sizeof(ShellDocument));
    for (int g = 0; g < 3; ++g) {
        document->groups[g].kind = GROUP_MENU;
        SetShellTitle(document->groups[g].title, g == 0 ? u"Bluetooth" : u"Menu");
    }
    int g = 3;
    if (devices.empty()) {
        // The placeholder makes groupCount 4, the same as one real device; only the kind tells the
        // two apart.
        document->groups[g].kind = GROUP_NO_DEVICE;
        SetShellTitle(document->groups[g].title, u"No device");
        ++g;
    }
    for (const Device& device : devices) {
        // Devices that do not fit the record are dropped, as are surplus services below.
        if (g >= SHELL_MAX_GROUPS) break;
        ShellGroup& group = document->groups[g++];
        SetShellTitle(group.title, device.title);
        SetShellAddress(group.address, u"0022AA334455");
        group.kind = device.kind;
        group.inRange = device.inRange;
        for (const Service& service : device.services) {
            if (group.itemCount >= SHELL_MAX_ITEMS) break;
            // itemCount is both the next free index and the running count, so it is right after
            // each service.
            ShellItem& item = group.items[group.itemCount++];
            SetShellTitle(item.title, service.title);
            item.commandId = service.commandId;
            item.serviceState = service.serviceState;
        }
    }
    // g is one past the last group filled: two devices take groups 3 and 4 and give 5.
    document->groupCount = static_cast<BYTE>(g);
    return document;
}

Drawing::Drawing(int width, int height) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
    // compatible with it would lose the colours.
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    previous_ = SelectObject(dc_, bitmap_);
}

Drawing::~Drawing() {
    // A bitmap cannot be deleted while selected into a DC, so the original one goes back first.
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void TodayTest::SetUp() {
    ASSERT_TRUE(device_.ok()) << device_.error();
    g_Parent = ParentRecord{};
    // The size is in bytes and includes the terminating zero, as REG_SZ expects.
    ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, TODAY_REGISTRY_KEY, u"InstallPath", REG_SZ,
                              INSTALL_FOLDER, sizeof(INSTALL_FOLDER)));
    // The log must be switched on before the attach below, whose lines the log tests expect.
    const DWORD on = 1;
    ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, TODAY_REGISTRY_KEY, DEBUG_LOG_SWITCH_VALUE,
                              REG_DWORD, &on, sizeof(on)));

    sonvanetest::WriteKeyNamedStrings(device_, INSTALL_FOLDER);

    // The pictures at the size of the device's screen.
    const int scale = ce::ScreenScale();
    std::filesystem::path items = Host(std::u16string(INSTALL_FOLDER) + u"\\Items");
    std::filesystem::create_directories(items);
    std::string error;
    const int icon = 20 * scale;
    // The icon's mask lies below its picture: at scale 1 the image is 20 wide and 40 high.
    artwork::RgbImage iconImage(icon, 2 * icon);
    PaintFrame(iconImage, 0, 0, icon, icon, ICON_COLOUR, false, 0);
    PaintFrame(iconImage, 0, icon, icon, icon, 0, true, CLEAR_CORNER * scale);
    ASSERT_TRUE(artwork::WriteGif((items / "icon.gif").string(), iconImage, "icon", error))
        << error;
    const int frame = 48 * scale;
    for (const StripColours& colours : STRIP_COLOURS) {
        // Four frames side by side: normal, its mask, highlighted, its mask. At scale 1 they start
        // at x = 0, 48, 96 and 144, at scale 2 at 0, 96, 192 and 288.
        artwork::RgbImage strip(4 * frame, frame);
        PaintFrame(strip, 0, 0, frame, frame, colours.normal, false, 0);
        PaintFrame(strip, frame, 0, frame, frame, 0, true, CLEAR_CORNER * scale);
        PaintFrame(strip, 2 * frame, 0, frame, frame, colours.highlighted, false, 0);
        PaintFrame(strip, 3 * frame, 0, frame, frame, 0, true, CLEAR_CORNER * scale);
        const std::string name = ce::ToUtf8(TodayPictureFile(colours.slot));
        ASSERT_TRUE(artwork::WriteGif((items / name).string(), strip, name, error)) << error;
    }

    // g_Today outlives a single test and has to be reset. The registry values come before these
    // three steps, because afterwards WriteDocument and WriteSettings already need the paths in
    // g_Today, before an item exists.
    ResetTodayState();
    InitTodayStatics();
    ASSERT_TRUE(TodayDllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH));

    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = u"TodayTest.Screen";
    RegisterClassW(&wc);
}

void TodayTest::TearDown() {
    // Destroying the parent takes the item window along. This comes before the detach, since a
    // window class cannot be unregistered while one of its windows exists.
    if (parent_ != nullptr) DestroyWindow(parent_);
    Drain();
    TodayDllMain(GetModuleHandleW(nullptr), DLL_PROCESS_DETACH);
    UnregisterClassW(u"TodayTest.Screen", nullptr);
    g_Strings.Release();
}

// Changes only the file. An item already created shows the new content after CE_WNDEXTERNAL with
// parameter 1. WriteSettings works the same way.
void TodayTest::WriteDocument(const ShellDocument& document) {
    ASSERT_EQ(CFG_SaveShell(g_Today.shellPath, &document), 1);
}

void TodayTest::WriteSettings(const SettingsRecord& settings) {
    ASSERT_EQ(SaveConfig(&settings, g_Today.configPath), 1);
}

// Call it once per test, after writing the files, since parent_ and item_ hold one window each.
// For a disabled item it returns NULL before the height query, and parent_ remains for TearDown.
HWND TodayTest::CreateItem(bool enabled) {
    const ce::DeviceProfile& profile = ce::Profile();
    parent_ = CreateWindowExW(0, u"TodayTest.Screen", u"Desktop", WS_VISIBLE, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                              nullptr, nullptr);
    listItem_ = TODAYLISTITEM{};
    wcscpy(listItem_.szName, u"Sonvane");
    listItem_.tlit = tlitCustom;
    listItem_.fEnabled = enabled ? TRUE : FALSE;
    item_ = InitializeCustomItem(&listItem_, parent_);
    if (item_ == nullptr) return nullptr;
    Send(WM_TODAYCUSTOM_QUERYREFRESHCACHE, 0, reinterpret_cast<LPARAM>(&listItem_));
    // The query has just set cyp, so the window gets its real height here; Draw later takes its
    // bitmap size from this window.
    MoveWindow(item_, 0, 0, profile.screenWidth, static_cast<int>(listItem_.cyp), FALSE);
    Drain();
    // Cleared after the drain, so that messages from creating the item do not count in a test's
    // expectations.
    g_Parent.messages.clear();
    return item_;
}

LRESULT TodayTest::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(item_, msg, wParam, lParam);
}

void TodayTest::Press(int x, int y) {
    // The point is in the item's client coordinates, x in the low word and y in the high word.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
}

void TodayTest::Release(int x, int y) {
    Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Reads the rectangles as they are now, so the item must be laid out first. Button 1 on QVGA, {28,
// 0, 76, 48}, gives (52, 24).
POINT TodayTest::Centre(int b) const {
    const RECT& r = g_Today.buttons[b];
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void TodayTest::Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message is already off the queue and is not dispatched; anything behind it
        // waits for the next call.
        if (msg.message == WM_QUIT) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::unique_ptr<Drawing> TodayTest::Draw() {
    RECT client{};
    GetClientRect(item_, &client);
    auto drawing = std::make_unique<Drawing>(client.right, client.bottom);
    // The item does its drawing in WM_ERASEBKGND, into the DC passed in wParam. The bitmap has the
    // client area's size, so pixels and button rectangles share coordinates.
    Send(WM_ERASEBKGND, reinterpret_cast<WPARAM>(drawing->dc()));
    return drawing;
}

std::vector<UINT> TodayTest::TakeParentMessages(UINT only) {
    // Posted messages reach the parent's record only when dispatched. The exchange below then
    // empties it, so a later call sees only newer messages; those the filter drops are gone too.
    Drain();
    std::vector<UINT> messages = std::exchange(g_Parent.messages, {});
    if (only != 0) std::erase_if(messages, [only](UINT m) { return m != only; });
    return messages;
}

std::vector<std::u16string> TodayTest::LogMessages() const {
    std::ifstream in(Host(u"\\SV_Vistrel.txt"), std::ios::binary);
    std::vector<std::u16string> messages;
    for (std::string line; std::getline(in, line);) {
        // "[hh:mm:ss_a.aaaMB_b.bbbMB] message"
        const size_t cut = line.find("] ");
        // Cuts at the first "] ", the end of the time stamp, so a message that contains "] "
        // itself, such as "headset=[Headset] btaddr=...", stays whole. Lines without a stamp are
        // skipped.
        if (cut != std::string::npos) messages.push_back(ce::FromUtf8(line.substr(cut + 2)));
    }
    return messages;
}

std::filesystem::path TodayTest::Host(const std::u16string& devicePath) const {
    return sonvanetest::HostPathOf(device_, devicePath);
}

}  // namespace todaytest
