// The screen DC and what it reports: device capabilities and system colours from the device
// profile of a temporary device.
#include <gtest/gtest.h>

#include <ce/gdi.h>
#include <ce/handheld.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Checks, through public GDI calls, that the screen DC and the system colours take their values
// from a device.ini written by the test. UseProfile builds a new device root, writes the ini and
// has the library reload it, so a test calls it before asking for a DC or colour.
class ScreenCapsTest : public ::testing::Test {
  protected:
    void UseProfile(const std::string& ini) {
        // The process id keeps parallel test processes apart and the counter gives every call a
        // directory of its own.
        root_ = std::filesystem::temp_directory_path() /
                ("gdi_device_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(root_ / "fs");
        // The unnamed stream closes at the end of this statement, so the ini is complete before
        // ReloadProfile runs.
        std::ofstream(root_ / "device.ini") << ini;
        ce::SetDeviceRoot(root_.string());
        ce::ReloadProfile();
    }
    void TearDown() override {
        if (!root_.empty()) std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
    static inline int counter_ = 0;
};

TEST_F(ScreenCapsTest, ScreenSizeAndResolutionComeFromTheProfile) {
    struct Case {
        const char* ini;
        int width, height, dpi;
    };
    // The ini texts carry no dpi: widths 240 and 320 must report 96, width 480 must report 192.
    const Case cases[] = {
        {"[screen]\nwidth=240\nheight=320\n", 240, 320, 96},
        {"[screen]\nwidth=480\nheight=640\n", 480, 640, 192},
        {"[screen]\nwidth=320\nheight=240\n", 320, 240, 96},
        {"[screen]\nwidth=480\nheight=800\n", 480, 800, 192},
    };
    for (const Case& c : cases) {
        UseProfile(c.ini);
        HDC screen = GetDC(nullptr);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(GetDeviceCaps(screen, HORZRES), c.width) << c.ini;
        EXPECT_EQ(GetDeviceCaps(screen, VERTRES), c.height) << c.ini;
        EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), c.dpi) << c.ini;
        EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), c.dpi) << c.ini;
        EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
        EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
        EXPECT_EQ(ReleaseDC(nullptr, screen), 0);  // only once
    }
}

TEST_F(ScreenCapsTest, SystemColoursComeFromTheProfileWhereItHasThem) {
    // The numbers are COLORREFs, 0x00BBGGRR, so 0x00800000 is a blue of 128.
    UseProfile("[colors]\nhighlight=0x00800000\nwindow=0x00EEEEEE\n");
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), 0x00800000u);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT | SYS_COLOR_INDEX_FLAG), 0x00800000u);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00EEEEEEu);
    // Colours the ini leaves out fall back to built-in defaults.
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(-5), 0u);
}

TEST_F(ScreenCapsTest, ScreenDcWithoutASurfaceDrawsNowhereButAnswers) {
    UseProfile("[screen]\nwidth=240\nheight=320\n");
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(SetPixel(screen, 1, 1, RGB(1, 2, 3)), static_cast<COLORREF>(-1));
    EXPECT_EQ(GetPixel(screen, 1, 1), CLR_INVALID);
    HDC memory = CreateCompatibleDC(screen);
    EXPECT_NE(memory, nullptr);
    // A memory DC reports the width of the screen, not of the bitmap it holds.
    EXPECT_EQ(GetDeviceCaps(memory, HORZRES), 240);
    EXPECT_FALSE(DeleteDC(screen));  // a screen DC goes back with ReleaseDC
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

}  // namespace
