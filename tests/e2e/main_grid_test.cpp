// `main` on a real device: a device made and installed by `handheld run`, a menu document
// written by the test, `main` started by the device, and its grid read back from screenshots.
// The same device with an empty document gives the picture of a grid without groups, so every
// cell can be told apart by what the document put there, whatever the colour theme.
#include "screen_picture.h"

#include "shared/shell_document.h"
#include "tests/support/handheld_runner.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::Area;
using e2e::ScreenPicture;
using handheldtest::Result;

// What the screen shows where no window covers it.
constexpr uint32_t kDesktopColour = 0xC0C0C0;
// Programs start slowly under the sanitizers on a busy machine.
constexpr const char* kPatience = "30000";

struct Group {
    BYTE icon;
    const char16_t* title;
};

class MainGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(handheldtest::kHandheldBinary))
            << "build the handheld command first";
        ASSERT_TRUE(scratch_.ok());
        StartDevice();
    }
    void TearDown() override {
        if (scratch_.ok()) Run({"stop"});
    }

    Result Run(const std::vector<std::string>& words) {
        return handheldtest::RunHandheld(root_, work_, words);
    }

    // A fresh start of the device: Sonvane installed (the first time), no program running.
    void StartDevice() {
        const Result run = Run({"run", "--headless", "--profile", "qvga"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    void WriteMenu(const std::vector<Group>& groups) {
        ShellDocument document;
        std::memset(&document, 0, sizeof document);
        document.groupCount = static_cast<BYTE>(groups.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            ShellGroup& group = document.groups[g];
            group.icon = groups[g].icon;
            group.kind = GROUP_MENU;
            std::u16string title = groups[g].title;
            std::copy(title.begin(), title.end(), group.title);
        }
        std::ofstream out(root_ / "fs/Program Files/Sonvane/shell.dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(&document), sizeof document);
        ASSERT_TRUE(out.good());
    }

    // Starts main and returns its window's rectangle once it is there.
    void StartMain(Area& window) {
        const Result started = Run({"start", "\\Program Files\\Sonvane\\main.exe"});
        ASSERT_EQ(started.exitCode, 0) << started.err;
        const Result waited = Run({"wait", "window", "Sonvane.mainWND", "--timeout", kPatience});
        ASSERT_EQ(waited.exitCode, 0) << waited.err;
        const std::string windows = Run({"windows"}).out;
        const size_t at = windows.find("\"class\":\"Sonvane.mainWND\"");
        ASSERT_NE(at, std::string::npos) << windows;
        const size_t rect = windows.find("\"rect\":[", at);
        ASSERT_NE(rect, std::string::npos) << windows;
        ASSERT_EQ(std::sscanf(windows.c_str() + rect, "\"rect\":[%d,%d,%d,%d]", &window.left,
                              &window.top, &window.right, &window.bottom),
                  4)
            << windows;
    }

    // Screenshots until `ready` holds for one (at most about ten seconds); the last one taken.
    void ScreenshotWhen(const std::function<bool(const ScreenPicture&)>& ready,
                        ScreenPicture& picture) {
        const fs::path file = work_ / "screen.png";
        for (int attempt = 0; attempt < 200; ++attempt) {
            const Result shot = Run({"screenshot", file.string()});
            ASSERT_EQ(shot.exitCode, 0) << shot.err;
            ASSERT_TRUE(picture.Read(file.string())) << "not a PNG: " << file;
            if (ready(picture)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    handheldtest::ScratchFolder scratch_{"e2e-grid"};
    const fs::path work_ = scratch_.path();
    const fs::path root_ = work_ / "device";
};

// Cell 0..8 of a grid window: three columns and three rows of its rectangle.
Area Cell(const Area& grid, int cell) {
    const int w = (grid.right - grid.left) / 3, h = (grid.bottom - grid.top) / 3;
    const int x = grid.left + (cell % 3) * w, y = grid.top + (cell / 3) * h;
    return {x, y, x + w, y + h};
}

long CellPixels(const Area& cell) {
    return long(cell.right - cell.left) * (cell.bottom - cell.top);
}

TEST_F(MainGrid, GroupsOfTheMenuDocumentArePaintedInTheirCells) {
    // The grid without groups: painted over the whole window, and the picture to compare with.
    WriteMenu({});
    Area grid{};
    ASSERT_NO_FATAL_FAILURE(StartMain(grid));
    ScreenPicture empty;
    const auto painted = [&](const ScreenPicture& p) {
        return p.Contains(grid) && p.ShareOf(grid, kDesktopColour) < 0.01;
    };
    ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(painted, empty));
    ASSERT_TRUE(empty.Contains(grid)) << "screen " << empty.width() << "x" << empty.height();
    EXPECT_LT(empty.ShareOf(grid, kDesktopColour), 0.01) << "the grid window is not painted";

    // Three groups with different pictures, on a device started again.
    ASSERT_EQ(Run({"stop"}).exitCode, 0);
    ASSERT_NO_FATAL_FAILURE(StartDevice());
    WriteMenu({{0, u"Bluetooth"}, {5, u"Settings"}, {20, u"Help"}});
    Area again{};
    ASSERT_NO_FATAL_FAILURE(StartMain(again));
    ASSERT_EQ(again.left, grid.left);
    ASSERT_EQ(again.bottom, grid.bottom);
    ScreenPicture menu;
    const auto groupsDrawn = [&](const ScreenPicture& p) {
        if (!p.Contains(grid)) return false;
        for (int cell = 0; cell < 3; ++cell) {
            if (p.Differences(Cell(grid, cell), empty, Cell(grid, cell)) == 0) return false;
        }
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(ScreenshotWhen(groupsDrawn, menu));
    ASSERT_TRUE(menu.Contains(grid));
    EXPECT_LT(menu.ShareOf(grid, kDesktopColour), 0.01);

    for (int cell = 0; cell < 9; ++cell) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        const Area area = Cell(grid, cell);
        const long changed = menu.Differences(area, empty, area);
        if (cell < 3) {
            // A 48-pixel picture and a label: far more than a few stray pixels.
            EXPECT_GT(changed, CellPixels(area) / 10) << "no picture drawn";
        } else {
            EXPECT_EQ(changed, 0) << "a cell without a group changed";
        }
    }
    // The three pictures differ from one another more than the empty cells under them do.
    for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{0, 2}}) {
        SCOPED_TRACE("cells " + std::to_string(a) + " and " + std::to_string(b));
        EXPECT_GT(menu.Differences(Cell(grid, a), menu, Cell(grid, b)),
                  empty.Differences(Cell(grid, a), empty, Cell(grid, b)));
    }
}

}  // namespace
