// handheld screenshot on a running device: a PNG of the screen's size in RGB that shows what
// the windows painted, and clear refusals when there is no device or the file cannot be made.
#include "tests/support/in_process_device.h"
#include "tests/support/handheld_runner.h"
#include "tests/support/scratch_folder.h"

#include <ce/gdi.h>
#include <ce/window.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A decoded image. The pixels are always converted to RGB, while format keeps what the file itself
// stored; ok stays false when either reading step fails.
struct Png {
    bool ok = false;
    int width = 0, height = 0;
    png_uint_32 format = 0;
    std::vector<uint8_t> rgb;
    // Rows are packed from the top, three bytes a pixel: in a 240 wide image (30, 100) starts at
    // byte (100 * 240 + 30) * 3 = 72090. The point must lie inside a successfully read image.
    COLORREF At(int x, int y) const {
        const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
        return RGB(p[0], p[1], p[2]);
    }
};

Png ReadPng(const fs::path& path) {
    Png png;
    png_image image{};
    // libpng refuses the structure unless the version is set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
    // Taken before the field is overwritten with the wanted output format; read later, it would
    // say RGB for any file.
    png.format = image.format;  // as stored in the file
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    // Set before the resize because PNG_IMAGE_SIZE depends on it: 240 x 320 in RGB needs 230400
    // bytes.
    image.format = PNG_FORMAT_RGB;
    png.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding, which At relies on. This call also releases
    // what libpng holds for the image, on failure too.
    png.ok = png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr) != 0;
    return png;
}

LRESULT CALLBACK RedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &client, red);
    DeleteObject(red);
    EndPaint(hwnd, &paint);
    return 0;
}

class ScreenshotCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(handheldtest::kHandheldBinary)) << "build the handheld target";
        ASSERT_TRUE(scratch_.ok());
    }
    handheldtest::ScratchFolder scratch_{"screenshot"};
    // Initialised from scratch_, so it must stay declared after it.
    const fs::path work_ = scratch_.path();
};

TEST_F(ScreenshotCommand, SavesTheScreenAsAnRgbPngOfTheProfilesSize) {
    struct Case {
        const char* profile;
        int width, height;
    };
    for (const Case& c : {Case{"qvga", 240, 320}, Case{"vga", 480, 640}}) {
        SCOPED_TRACE(c.profile);
        // Lives for one pass of the loop, so the second profile registers the class and makes its
        // window on a fresh device.
        handheld::InProcessDevice device(c.profile);
        ASSERT_TRUE(device.ok()) << device.error();
        WNDCLASSW wc{};
        wc.lpfnWndProc = RedProc;
        wc.lpszClassName = u"Red";
        ASSERT_NE(RegisterClassW(&wc), 0);
        // With no border or caption, the red client area covers x 30 to 79 and y 100 to 139.
        HWND hwnd = CreateWindowExW(0, u"Red", u"Red", WS_VISIBLE, 30, 100, 50, 40, nullptr,
                                    nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        // Has WM_PAINT handled at once; the test runs no message loop that would deliver it.
        ASSERT_TRUE(UpdateWindow(hwnd));
        IsWindow(GetDesktopWindow());  // the server has read the damage before the command runs

        const fs::path file = work_ / (std::string(c.profile) + ".png");
        auto result = handheldtest::RunHandheld(device.root(), work_, {"screenshot", file});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "{\"screenshot\":\"" + file.string() +
                                  "\",\"width\":" + std::to_string(c.width) +
                                  ",\"height\":" + std::to_string(c.height) + "}\n");
        Png png = ReadPng(file);
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        // The first and last red pixels (30 + 50 - 1 = 79, 100 + 40 - 1 = 139), then one step
        // beyond the right and top edges, so a shift by one pixel fails.
        EXPECT_EQ(png.At(30, 100), RGB(255, 0, 0));
        EXPECT_EQ(png.At(79, 139), RGB(255, 0, 0));
        EXPECT_NE(png.At(80, 139), RGB(255, 0, 0));
        EXPECT_NE(png.At(30, 99), RGB(255, 0, 0));
    }
}

TEST_F(ScreenshotCommand, FailsWithoutADeviceOrAWritablePlace) {
    handheld::InProcessDevice device;
    ASSERT_TRUE(device.ok()) << device.error();
    struct Case {
        const char* name;
        fs::path root;
        fs::path file;
    };
    // The last two cases name the running device, so only the file's place can make them fail.
    const Case cases[] = {
        {"no device server", work_ / "nothing-here", work_ / "a.png"},
        {"folder that does not exist", device.root(), work_ / "missing" / "b.png"},
        {"a folder in the file's place", device.root(), work_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = handheldtest::RunHandheld(c.root, work_, {"screenshot", c.file});
        EXPECT_NE(result.exitCode, 0);
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_NE(result.err.find("handheld:"), std::string::npos) << result.err;
        // The folder case names a path that exists beforehand; for the others, a failed command
        // must leave no file behind.
        if (!fs::is_directory(c.file)) {
            EXPECT_FALSE(fs::exists(c.file));
        }
    }
    auto usage = handheldtest::RunHandheld(device.root(), work_, {"screenshot"});
    EXPECT_NE(usage.exitCode, 0);
}

}  // namespace
