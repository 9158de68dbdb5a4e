// Shared pieces of the grid library's tests: an in-process device per test with the install
// folder in the registry, the host's resource table (icon 101, menus 5001 to 5003), a host
// callback that records every call and answers as told, a fake clock, a document builder,
// 32-bit test bitmaps and GIF picture strips written for the artwork folder.
#pragma once

#include "tests/support/in_process_device.h"
#include "zuro.h"
#include "zuro_state.h"

#include <registry_values.h>
#include <shell_document.h>

#include <ce/gdi.h>
#include <ce/module.h>
#include <ce/types.h>
#include <ce/window.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zurotest {

inline constexpr WCHAR kInstallPath[] = u"\\Program Files\\Sonvane";

// One host callback as the library made it: the code and its data read by size
// (4 bytes: a = the value; 2 bytes: a = the command; 12 bytes: a, b, c = type, group, poz).
struct Call {
    int code = 0;
    int a = 0;
    int b = 0;
    int c = 0;
    bool operator==(const Call&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Call& call);

// The recording host: every call in order, and the answer for each code (1 unless told).
struct Host {
    std::vector<Call> calls;
    std::map<int, int> answers;
    // Runs during a call of this code (e.g. the host sending a message back).
    std::map<int, void (*)()> during;
};
Host& TheHost();
int RecordingCallback(int code, void* data, int size);

// The fake clock behind GetTickCount.
void SetNow(DWORD ticks);
DWORD Now();

// A 32-bit top-down DIB section in its own memory DC, for reading pixels directly.
struct TestBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* pixels = nullptr;  // 0x00RRGGBB as the bytes B, G, R, X lie in memory
    int width = 0;
    int height = 0;
    TestBitmap(int w, int h, COLORREF fill = 0x00FFFFFF);
    ~TestBitmap();
    TestBitmap(const TestBitmap&) = delete;
    TestBitmap& operator=(const TestBitmap&) = delete;
    COLORREF At(int x, int y) const;  // as 0x00BBGGRR
    void Set(int x, int y, COLORREF color);
    void Fill(COLORREF color);
};

// A picture strip: frames of P x P side by side; each frame is drawn by a function of (x, y)
// giving a COLORREF. Written as a GIF (at most 256 different colours in all).
using FramePainter = COLORREF (*)(int x, int y);
bool WriteStripGif(const std::string& hostPath, int P, const std::vector<FramePainter>& frames);

// A document with `groups` groups, each titled "G<n>" with icon n, and `items` items in each
// group titled "I<k>" with icon k.
std::unique_ptr<ShellDocument> MakeDocument(int groups, int items);
void SetTitle(WCHAR (&title)[SHELL_TITLE_CHARS], const std::u16string& text);

class ZuroTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the scale, the recording callback and the product key, then creates the window.
    HWND CreateGrid(int sfx = 1, int sfy = 1);
    // The folder of the artwork pictures, on the host.
    std::string ItemsFolder() const;
    void WriteRegistryDword(const WCHAR* name, DWORD value);
    void WriteRegistryText(const WCHAR* name, const std::u16string& text);
    // Sends a message to the grid window (the test thread owns it).
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Handles the commands posted to the grid window (a swipe posts Back or Next).
    void RunPostedCommands();
    // The soft-key bars of the grid window that exist, by menu: 5001, 5002, 5003.
    std::vector<int> Bars() const;
    std::vector<Call> TakeCalls();

    handheld::InProcessDevice device_{"qvga"};
    HWND grid_ = nullptr;
};

}  // namespace zurotest
