// The test bench of the Today item: a device in the test process with the install folder, a
// strings file whose texts name their keys ("text S43"), picture files of plain colours whose
// masks leave one corner of every frame clear, the log switched on, and the library attached
// as the Today screen's process would attach it. A stand-in Today screen window on the test
// thread is the item's parent: it answers the colour and watermark requests and records the
// selection notices; the stand-in monitor of the product tests answers the requests.
#pragma once

#include "today_state.h"

#include "tests/support/in_process_device.h"
#include "support/box_answerer.h"
#include "support/device_files.h"
#include "support/stand_in_monitor.h"

#include <ce/gdi.h>
#include <ce/today.h>
#include <ce/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace todaytest {

using sonvanetest::AnswerBoxesDuring;
using sonvanetest::BoxSeen;
using sonvanetest::MonitorRequest;
using sonvanetest::StandInMonitor;

inline constexpr WCHAR INSTALL_FOLDER[] = u"\\Program Files\\Sonvane";

// What the stand-in Today screen answers and paints.
inline constexpr COLORREF TEXT_COLOR = RGB(0x10, 0x20, 0x30);
inline constexpr COLORREF WATERMARK_COLOR = RGB(0x40, 0x80, 0x40);
// The device profiles' highlight colour (GetSysColor(COLOR_HIGHLIGHT)).
inline constexpr COLORREF HIGHLIGHT_COLOR = 0x00C56A31;

// The colours of the test pictures: the normal and the highlighted form of each strip, and
// the icon. Each is a colour of the GIF palette, so it survives the file exactly.
struct StripColours {
    int slot;
    COLORREF normal;
    COLORREF highlighted;
};
extern const StripColours STRIP_COLOURS[];
extern const size_t STRIP_COLOUR_COUNT;
COLORREF NormalColour(int slot);
COLORREF HighlightedColour(int slot);
inline constexpr COLORREF ICON_COLOUR = RGB(0xFF, 0x00, 0x00);
// The masks leave this many pixels (times the scale factor) at the top-left corner of every
// frame clear, so the background under the picture shows there.
inline constexpr int CLEAR_CORNER = 4;

// A device or a service of a document made by MakeDocument.
struct Service {
    const char16_t* title;
    DWORD commandId;
    DWORD serviceState;
};
struct Device {
    const char16_t* title;
    DWORD kind;
    DWORD inRange;
    std::vector<Service> services;
};
// The three fixed groups, then one group per device (none: the no-device placeholder).
std::unique_ptr<ShellDocument> MakeDocument(const std::vector<Device>& devices);

// A memory bitmap the item has been drawn into, read pixel by pixel.
class Drawing {
  public:
    Drawing(int width, int height);
    ~Drawing();
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    HDC dc() const { return dc_; }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

  private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

class TodayTest : public ::testing::Test {
  protected:
    explicit TodayTest(const std::string& profile = "qvga") : device_(profile) {}
    void SetUp() override;
    void TearDown() override;

    // Writes "shell.dat" or "config.dat" into the install folder.
    void WriteDocument(const ShellDocument& document);
    void WriteSettings(const SettingsRecord& settings);

    // The stand-in Today screen's window and the item in it, laid out as the Today screen does
    // after the first refresh query (full width, the height the item answered).
    HWND CreateItem(bool enabled = true);
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // A stylus press or release at (x, y) of the item window.
    void Press(int x, int y);
    void Release(int x, int y);
    // The centre of button b.
    POINT Centre(int b) const;
    // Runs every message that is ready without waiting.
    static void Drain();
    // The whole item drawn into a bitmap of its size.
    std::unique_ptr<Drawing> Draw();
    // The messages the stand-in Today screen received from the item (TODAYM_ ones), after
    // running what is ready (paints too); `only` keeps one kind.
    std::vector<UINT> TakeParentMessages(UINT only = 0);
    // The messages of "\SV_Vistrel.txt" lines, without the time and memory prefix.
    std::vector<std::u16string> LogMessages() const;

    std::filesystem::path Host(const std::u16string& devicePath) const;

    handheld::InProcessDevice device_;
    HWND parent_ = nullptr;
    HWND item_ = nullptr;
    TODAYLISTITEM listItem_{};
};

}  // namespace todaytest
