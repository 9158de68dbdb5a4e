// `main` on a real device: a device made and installed by `handheld run`, a menu document
// written by the test (no monitor runs to rebuild it), `main` started by the device, and its grid
// read back from screenshots. The same device with an empty document gives the picture of a grid
// without groups, so every cell can be told apart by what the document put there, whatever the
// colour theme.
#include "device_scenario.h"

namespace {

using namespace e2e;

struct Group {
    BYTE icon;
    const char16_t* title;
};

class MainGrid : public DeviceScenario {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DeviceScenario::SetUp());
        ASSERT_NO_FATAL_FAILURE(StartDeviceWithoutMonitor());
    }

    void WriteMenu(const std::vector<Group>& groups) {
        ShellDocument document;
        std::memset(&document, 0, sizeof document);
        document.groupCount = static_cast<BYTE>(groups.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            ShellGroup& group = document.groups[g];
            group.icon = groups[g].icon;
            group.kind = GROUP_MENU;
            SetTitle(group.title, groups[g].title);
        }
        DeviceScenario::WriteMenu(document);
    }
};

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
    ASSERT_NO_FATAL_FAILURE(StartDeviceWithoutMonitor());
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
