// The item window's creation, its height and button layout on QVGA and VGA screens, and the
// number of buttons for the documents it may find.
#include "today_fixture.h"

#include "item_window.h"

#include <ce/window.h>

#include <filesystem>
#include <fstream>

namespace todaytest {
namespace {

// The tests put a menu document or raw files on the device, create the item and compare the
// g_Today state it leaves with expected rectangles and counts. The files must be in place before
// creation, because that is when the item reads them. CreateItem also sends the height query, so
// the first test calls InitializeCustomItem directly to see the state before that query. Groups
// are opened by real taps, which rely on the laid-out rectangles.
class ItemLayout : public TodayTest {};

class ItemLayoutVga : public TodayTest {
  protected:
    // The base gets the profile at construction, so the doubled screen is already in force when
    // SetUp sizes the pictures.
    ItemLayoutVga() : TodayTest("vga") {}
};

// Button rectangles: the icon, then nine 48-pixel buttons side by side.
const RECT kQvgaButtons[TODAY_BUTTONS] = {
    {1, 1, 21, 21},    {28, 0, 76, 48},   {76, 0, 124, 48},  {124, 0, 172, 48}, {172, 0, 220, 48},
    {220, 0, 268, 48}, {268, 0, 316, 48}, {316, 0, 364, 48}, {364, 0, 412, 48}, {412, 0, 460, 48}};

// Checks the whole table, including buttons beyond the current buttonCount. With scale 2, button 1
// must be {56, 0, 152, 96}. The streamed index names the failing button.
void ExpectButtons(int scale) {
    for (int b = 0; b < TODAY_BUTTONS; ++b) {
        const RECT& want = kQvgaButtons[b];
        const RECT& got = g_Today.buttons[b];
        EXPECT_EQ(got.left, want.left * scale) << b;
        EXPECT_EQ(got.top, want.top * scale) << b;
        EXPECT_EQ(got.right, want.right * scale) << b;
        EXPECT_EQ(got.bottom, want.bottom * scale) << b;
    }
}

TEST_F(ItemLayout, FirstRefreshQueryLaysOutOnceAndAnswersTheHeight) {
    WriteDocument(*MakeDocument({}));
    HWND parent = CreateWindowExW(0, u"TodayTest.Screen", u"", WS_VISIBLE, 0, 0, 240, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    TODAYLISTITEM item{};
    item.fEnabled = TRUE;
    HWND window = InitializeCustomItem(&item, parent);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), parent);
    EXPECT_EQ(g_Today.hwnd, window);
    EXPECT_EQ(g_Today.textColor, TEXT_COLOR);
    EXPECT_EQ(g_Today.highlightColor, HIGHLIGHT_COLOR);
    // Creation alone does not lay out; the flag stays set until the first query below.
    EXPECT_EQ(g_Today.layoutPending, 1);

    EXPECT_EQ(
        SendMessageW(window, WM_TODAYCUSTOM_QUERYREFRESHCACHE, 0, reinterpret_cast<LPARAM>(&item)),
        1);
    EXPECT_EQ(item.cyp, 48u);
    ExpectButtons(1);
    // Asked again, the item answers 0 and leaves the height alone.
    item.cyp = 7;
    EXPECT_EQ(
        SendMessageW(window, WM_TODAYCUSTOM_QUERYREFRESHCACHE, 0, reinterpret_cast<LPARAM>(&item)),
        0);
    // 7 differs from the real height 48, so a second write would show here.
    EXPECT_EQ(item.cyp, 7u);
    // TearDown destroys only parent_, which this test never sets; the item goes as the child of
    // this window.
    DestroyWindow(parent);
}

TEST_F(ItemLayoutVga, ButtonsAndHeightAreScaled) {
    WriteDocument(*MakeDocument({}));
    ASSERT_NE(CreateItem(), nullptr);
    EXPECT_EQ(g_Today.SFx, 2);
    EXPECT_EQ(g_Today.SFy, 2);
    EXPECT_EQ(listItem_.cyp, 96u);
    ExpectButtons(2);
}

TEST_F(ItemLayout, DisabledItemMakesNoWindow) {
    EXPECT_EQ(CreateItem(false), nullptr);
    EXPECT_EQ(g_Today.hwnd, nullptr);
    EXPECT_EQ(FindWindowW(nullptr, TODAY_WINDOW_TITLE), nullptr);
}

struct ButtonCountCase {
    const char* name;
    std::vector<Device> devices;
    // A document group index, not a button number: the first device is group 3.
    int openGroup;  // -1: the top level
    int buttons;
};

const Service kStereo = {u"Stereo", ID_SUBITEM_TOGGLE_A2DP, SERVICE_IDLE};
const Service kMono = {u"Handsfree", ID_SUBITEM_TOGGLE_MONO, SERVICE_IDLE};

// One device gives groupCount 4 and 4 - 1 = 3 buttons; the placeholder also gives 4, but 4 - 2 =
// 2. An open group of two has 2 + 2 = 4 buttons, while twelve services stop at 10 instead of 14.
const ButtonCountCase kButtonCounts[] = {
    {"NoDevicePlaceholder", {}, -1, 2},
    {"OneDevice", {{u"Head", GROUP_STEREO, 1, {kStereo, kMono}}}, -1, 3},
    {"ThreeDevices",
     {{u"A", GROUP_STEREO, 1, {}}, {u"B", GROUP_HANDSFREE, 0, {}}, {u"C", GROUP_STEREO, 0, {}}},
     -1,
     5},
    {"SevenDevices", std::vector<Device>(7, Device{u"D", GROUP_STEREO, 1, {}}), -1, 9},
    {"OpenGroupOfTwo", {{u"Head", GROUP_STEREO, 1, {kStereo, kMono}}}, 3, 4},
    {"OpenGroupOfTwelve", {{u"Many", GROUP_STEREO, 1, std::vector<Service>(12, kStereo)}}, 3, 10},
};

class ButtonCount : public TodayTest, public ::testing::WithParamInterface<ButtonCountCase> {};

TEST_P(ButtonCount, FollowsTheDocumentAndTheOpenGroup) {
    const ButtonCountCase& c = GetParam();
    WriteDocument(*MakeDocument(c.devices));
    ASSERT_NE(CreateItem(), nullptr);
    if (c.openGroup >= 0) {
        // Buttons 0 and 1 are the icon and `main`, so group 3 is on button 2. The device must be
        // in range, or the tap shows a message box instead of opening it.
        POINT device = Centre(c.openGroup - 1);
        Press(device.x, device.y);
        Release(device.x, device.y);
        ASSERT_EQ(g_Today.openGroup, c.openGroup);
    }
    EXPECT_EQ(g_Today.buttonCount, c.buttons);
}

INSTANTIATE_TEST_SUITE_P(Documents, ButtonCount, ::testing::ValuesIn(kButtonCounts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemLayout, DamagedDocumentsNeverReachPastTheRecord) {
    // A group count beyond the record and an item count beyond the group.
    auto document = MakeDocument({{u"Head", GROUP_STEREO, 1, {kStereo}}});
    document->groupCount = 200;
    document->groups[3].itemCount = 250;
    WriteDocument(*document);
    ASSERT_NE(CreateItem(), nullptr);
    // Taken literally, 200 groups would mean 199 buttons.
    EXPECT_EQ(g_Today.buttonCount, 9);
    Draw();
    POINT device = Centre(2);
    Press(device.x, device.y);
    Release(device.x, device.y);
    EXPECT_EQ(g_Today.openGroup, 3);
    // An itemCount of 250 would mean 252 buttons, but g_Today.buttons has only ten rectangles.
    EXPECT_EQ(g_Today.buttonCount, 10);
    Draw();
}

TEST_F(ItemLayout, WrongSizedFilesGiveTheDefaults) {
    std::filesystem::create_directories(Host(INSTALL_FOLDER));
    // One byte short. Had the content been accepted, groupCount would read 7 instead of 0.
    std::ofstream(Host(std::u16string(INSTALL_FOLDER) + u"\\shell.dat"), std::ios::binary)
        << std::string(SHELL_DOCUMENT_SIZE - 1, '\x07');
    // One byte too long, so the size check is tried from both sides.
    std::ofstream(Host(std::u16string(INSTALL_FOLDER) + u"\\config.dat"), std::ios::binary)
        << std::string(SETTINGS_RECORD_SIZE + 1, '\x07');
    ASSERT_NE(CreateItem(), nullptr);
    EXPECT_EQ(g_Today.document.groupCount, 0);
    EXPECT_EQ(g_Today.settings.Switch[TodayItem], 1);
    EXPECT_EQ(g_Today.settings.Switch[AutoBluetooth], 0);
    // Creating the item also replaced the short document with one of full size.
    EXPECT_EQ(std::filesystem::file_size(Host(std::u16string(INSTALL_FOLDER) + u"\\shell.dat")),
              SHELL_DOCUMENT_SIZE);
    // The icon and `main` still take taps.
    EXPECT_EQ(g_Today.buttonCount, 2);
}

}  // namespace
}  // namespace todaytest
