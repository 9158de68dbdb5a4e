// The grid's paint on a memory bitmap: background in each mode, the selector fill, group and
// item pictures through their masks, the selected group's cross-fade, labels, landscape cells,
// the dense artwork list, and documents that point beyond the list or the record.
#include "zuro_fixture.h"

#include "artwork_list.h"
#include "grid_layout.h"
#include "grid_paint.h"
#include "grid_pulse.h"
#include "grid_theme.h"

namespace zurotest {
namespace {

constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kNormal = 0x000000FF;     // pair 0 picture: red
constexpr COLORREF kHighlight = 0x0000FF00;  // pair 1 picture: green
constexpr COLORREF kSelector = 0x00808080;
constexpr int P = 48;

// Pair 0: red through a mask showing only the left half; pair 1: green through a full mask.
COLORREF NormalFrame(int, int) {
    return kNormal;
}
COLORREF LeftHalfMask(int x, int) {
    return x < P / 2 ? 0x00FF0000 : 0;
}
COLORREF HighlightFrame(int, int) {
    return kHighlight;
}
COLORREF FullMask(int, int) {
    return 0x00FF0000;
}

class GridPaint : public ZuroTest {
  protected:
    void SetUp() override {
        ZuroTest::SetUp();
        g_Theme.animations = 0;
        g_Theme.selectorColor = kSelector;
        g_Theme.textColor = 0;
        g_Theme.fontHeight = 13;
        g_Theme.fontWeight = 600;
        std::copy_n(u"Tahoma", 7, g_Theme.fontFace);
        ++g_Theme.generation;
        SetGridSize(240, 270);  // cells of 80 x 90, portrait
    }
    void WriteStrip(const std::string& name) {
        ASSERT_TRUE(WriteStripGif(ItemsFolder() + "/" + name, P,
                                  {NormalFrame, LeftHalfMask, HighlightFrame, FullMask}));
    }
    void LoadItems() { ASSERT_EQ(LoadArtwork(u"\\Program Files\\Sonvane\\Items\\"), 1); }
    void Render(TestBitmap& bitmap) { RenderGrid(bitmap.dc, bitmap.width, bitmap.height, nullptr); }
    // Whether any pixel of the rectangle differs from `color`.
    static bool AnyOtherThan(const TestBitmap& b, RECT r, COLORREF color) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (b.At(x, y) != color) return true;
            }
        }
        return false;
    }
};

TEST_F(GridPaint, AnimationsOffPaintWhiteWhateverTheTheme) {
    ASSERT_TRUE(WriteStripGif(ItemsFolder() + "/back.gif", 2, {HighlightFrame}));
    WriteRegistryDword(u"BackColor", 0x000000FF);
    WriteRegistryText(u"BackImage", u"\\Program Files\\Sonvane\\Items\\back.gif");
    WriteRegistryDword(u"BackGradientHV", 1);
    Zuro_SetRegistryPath(SONVANE_REGISTRY_KEY);
    LoadTheme();
    ASSERT_NE(g_Theme.backImage, nullptr);
    TestBitmap b(240, 270, 0);
    Render(b);
    EXPECT_FALSE(AnyOtherThan(b, RECT{0, 0, 240, 270}, kWhite));
}

TEST_F(GridPaint, HorizontalGradientRunsFromWhiteToTheMixColour) {
    g_Theme.animations = 1;
    g_Theme.gradientHV = 0;
    g_Theme.mixColor = 0x00FF7F7F;
    ++g_Theme.generation;
    TestBitmap b(240, 270, 0);
    Render(b);
    for (int y : {0, 135, 269}) {
        EXPECT_EQ(b.At(0, y), kWhite);
        EXPECT_EQ(b.At(239, y), 0x00FF7F7Fu);
    }
}

TEST_F(GridPaint, VerticalGradientIsWhiteAtTopAndBottomAndMixedAcrossTheMiddle) {
    g_Theme.animations = 1;
    g_Theme.gradientHV = 1;
    g_Theme.mixColor = 0x00FF3F3F;
    ++g_Theme.generation;
    TestBitmap b(240, 270, 0);
    Render(b);
    for (int x : {0, 120, 239}) {
        EXPECT_EQ(b.At(x, 0), kWhite);
        EXPECT_EQ(b.At(x, 134), 0x00FF3F3Fu);
        EXPECT_EQ(b.At(x, 135), 0x00FF3F3Fu);
        EXPECT_EQ(b.At(x, 269), kWhite);
    }
}

TEST_F(GridPaint, BackgroundPictureIsStretchedOverTheClientArea) {
    ASSERT_TRUE(WriteStripGif(ItemsFolder() + "/back.gif", 1, {NormalFrame, HighlightFrame}));
    WriteRegistryDword(u"Animations", 1);
    WriteRegistryText(u"BackImage", u"\\Program Files\\Sonvane\\Items\\back.gif");
    Zuro_SetRegistryPath(SONVANE_REGISTRY_KEY);
    LoadTheme();
    TestBitmap b(240, 270, 0);
    Render(b);
    EXPECT_EQ(b.At(0, 0), kNormal);
    EXPECT_EQ(b.At(119, 269), kNormal);
    EXPECT_EQ(b.At(120, 0), kHighlight);
    EXPECT_EQ(b.At(239, 269), kHighlight);
}

TEST_F(GridPaint, GroupPicturesGoThroughTheirMasksAndTheSelectedCellIsFilled) {
    WriteStrip("000.gif");
    LoadItems();
    auto doc = MakeDocument(3, 0);
    for (ShellGroup& g : doc->groups) g.icon = 0;
    Zuro_CreateShell(doc.get());
    g_Zuro.state.selection = 1;
    g_Pulse.fade = 100;
    TestBitmap b(240, 270, 0);
    Render(b);

    // Portrait cell of 80 x 90 at SFx 1: picture at (15, 12) inside the cell.
    // Cell 0, not selected: the normal form, its right half masked away to the white background.
    EXPECT_EQ(b.At(15 + 5, 12 + 5), kNormal);
    EXPECT_EQ(b.At(15 + 40, 12 + 5), kWhite);
    EXPECT_EQ(b.At(15 - 1, 12 + 5), kWhite);
    // Cell 1, selected at fade 100: the selector fill with the highlighted form alone over it.
    EXPECT_EQ(b.At(80 + 1, 1), kSelector);
    EXPECT_EQ(b.At(80 + 78, 88), kSelector);
    EXPECT_EQ(b.At(80 + 15 + 5, 12 + 5), kHighlight);
    EXPECT_EQ(b.At(80 + 15 + 40, 12 + 40), kHighlight);
    // Cell 3 lies beyond the three groups: plain background.
    EXPECT_FALSE(AnyOtherThan(b, CellRect(3), kWhite));
    // Labels are drawn in the band at the bottom of each group's cell.
    EXPECT_TRUE(AnyOtherThan(b, RECT{0, 62, 80, 90}, kWhite));
    EXPECT_FALSE(AnyOtherThan(b, RECT{0, 60, 14, 62}, kWhite));
}

TEST_F(GridPaint, SelectedGroupCrossFadesByThePulseValue) {
    WriteStrip("000.gif");
    LoadItems();
    auto doc = MakeDocument(1, 0);
    Zuro_CreateShell(doc.get());
    g_Zuro.state.selection = 0;
    g_Pulse.fade = 50;
    g_Pulse.pulseRunning = 1;
    TestBitmap b(240, 270, 0);
    Render(b);
    // Left half: red at 50% over grey, then green at 50% over that.
    EXPECT_EQ(b.At(15 + 5, 12 + 5), RGB(95, 159, 32));
    // Right half: the normal form is masked out; green at 50% over grey.
    EXPECT_EQ(b.At(15 + 40, 12 + 5), RGB(64, 191, 64));
    // Not yet at 100: the pulse goes on.
    EXPECT_EQ(g_Pulse.pulseRunning, 1);

    g_Pulse.fade = 0;
    Render(b);
    EXPECT_EQ(b.At(15 + 5, 12 + 5), kNormal);
    EXPECT_EQ(b.At(15 + 40, 12 + 5), kSelector);

    g_Pulse.fade = 100;
    Render(b);
    EXPECT_EQ(g_Pulse.pulseRunning, 0);
}

TEST_F(GridPaint, ItemsShowThePairOfTheirState) {
    WriteStrip("000.gif");
    LoadItems();
    auto doc = MakeDocument(1, 2);
    doc->groups[0].items[0].state = 0;
    doc->groups[0].items[1].state = 1;
    doc->groups[0].items[0].icon = 0;
    doc->groups[0].items[1].icon = 0;
    Zuro_CreateShell(doc.get());
    g_Zuro.state.level = GRID_LEVEL_GROUP;
    g_Zuro.state.openGroup = 0;
    g_Zuro.state.selection = 1;
    g_Pulse.fade = 0;  // items are never cross-faded
    TestBitmap b(240, 270, 0);
    Render(b);
    EXPECT_EQ(b.At(15 + 40, 12 + 5), kWhite);  // item 0, state 0: masked half
    EXPECT_EQ(b.At(15 + 5, 12 + 5), kNormal);
    EXPECT_EQ(b.At(80 + 15 + 40, 12 + 5), kHighlight);  // item 1, state 1, selected
    EXPECT_EQ(b.At(80 + 1, 1), kSelector);
}

TEST_F(GridPaint, SecondPageShowsTheItemsFromNineOn) {
    WriteStrip("000.gif");
    LoadItems();
    auto doc = MakeDocument(1, 10);
    for (ShellItem& item : doc->groups[0].items) item.icon = 0;
    Zuro_CreateShell(doc.get());
    g_Zuro.state.level = GRID_LEVEL_GROUP;
    g_Zuro.state.openGroup = 0;
    g_Zuro.state.page = 1;
    g_Zuro.state.selection = 13;
    TestBitmap b(240, 270, 0);
    Render(b);
    EXPECT_EQ(b.At(15 + 5, 12 + 5), kNormal);  // item 9 in cell 0
    for (int cell = 1; cell < 9; ++cell) {
        if (cell == 4) continue;  // the selector
        EXPECT_FALSE(AnyOtherThan(b, CellRect(cell), kWhite)) << cell;
    }
    EXPECT_FALSE(AnyOtherThan(b, CellRect(4), kSelector));
}

TEST_F(GridPaint, LandscapeGroupPictureTouchesTheTopAndTheLabelBandIsNarrow) {
    WriteStrip("000.gif");
    LoadItems();
    auto doc = MakeDocument(1, 0);
    Zuro_CreateShell(doc.get());
    g_Zuro.state.selection = 4;
    SetGridSize(320, 180);  // cells of 106 x 60
    ASSERT_EQ(g_Zuro.state.b_gPortrait, 0);
    TestBitmap b(320, 180, 0);
    Render(b);
    // x = 4 + 48 / 16 + (106 - 9 - 48) / 2 = 31, y = 0.
    EXPECT_EQ(b.At(31, 0), kNormal);
    EXPECT_EQ(b.At(30, 0), kWhite);
    EXPECT_EQ(b.At(31 + 23, 0), kNormal);
    // The label band is the last 16 rows; the picture's rows 44..47 lie inside it, so look at
    // the strip between the masked picture half and the cell edge.
    EXPECT_TRUE(AnyOtherThan(b, RECT{0, 44, 106, 60}, kWhite));
    EXPECT_FALSE(AnyOtherThan(b, RECT{80, 0, 106, 44}, kWhite));
}

TEST_F(GridPaint, ArtworkListIsDenseAndIndexesBeyondItShowNoPicture) {
    // 000, 001 and 003 exist: 003.gif is the third picture (index 2).
    WriteStrip("000.gif");
    WriteStrip("001.gif");
    ASSERT_TRUE(WriteStripGif(ItemsFolder() + "/003.gif", P,
                              {HighlightFrame, FullMask, HighlightFrame, FullMask}));
    LoadItems();
    EXPECT_EQ(g_Artwork.count, 3u);
    EXPECT_EQ(std::u16string(g_Artwork.paths[2]), u"\\Program Files\\Sonvane\\Items\\\\003.gif");

    auto doc = MakeDocument(3, 0);
    doc->groups[0].icon = 2;
    doc->groups[1].icon = 3;    // beyond the list
    doc->groups[2].icon = 200;  // far beyond
    Zuro_CreateShell(doc.get());
    g_Zuro.state.selection = 8;
    TestBitmap b(240, 270, 0);
    Render(b);
    EXPECT_EQ(b.At(15 + 40, 12 + 5), kHighlight);
    for (int cell : {1, 2}) {
        const RECT r = CellRect(cell);
        EXPECT_FALSE(AnyOtherThan(b, RECT{r.left, r.top, r.right, r.top + 62}, kWhite));
        EXPECT_TRUE(AnyOtherThan(b, RECT{r.left, r.top + 62, r.right, r.bottom}, kWhite));
    }
}

TEST_F(GridPaint, UnreadablePictureKeepsTheLabel) {
    std::filesystem::create_directories(ItemsFolder());
    FILE* broken = fopen((ItemsFolder() + "/000.gif").c_str(), "wb");
    ASSERT_NE(broken, nullptr);
    fputs("GIF89a not really", broken);
    fclose(broken);
    LoadItems();
    EXPECT_EQ(g_Artwork.count, 1u);
    auto doc = MakeDocument(1, 0);
    doc->groups[0].icon = 0;
    Zuro_CreateShell(doc.get());
    g_Zuro.state.selection = 8;
    TestBitmap b(240, 270, 0);
    Render(b);
    EXPECT_FALSE(AnyOtherThan(b, RECT{0, 0, 80, 62}, kWhite));
    EXPECT_TRUE(AnyOtherThan(b, RECT{0, 62, 80, 90}, kWhite));
}

// A document whose counts lie beyond the record and whose titles fill their fields without an
// end is painted from within the record only (the sanitizer builds catch any read past it).
TEST_F(GridPaint, DocumentClaimingTooMuchIsReadWithinTheRecord) {
    WriteStrip("000.gif");
    LoadItems();
    auto doc = std::make_unique<ShellDocument>();
    std::memset(doc.get(), 0xFF, sizeof(ShellDocument));
    Zuro_CreateShell(doc.get());
    g_Pulse.fade = 100;
    TestBitmap b(240, 270, 0);
    Render(b);
    g_Zuro.state.level = GRID_LEVEL_GROUP;
    g_Zuro.state.openGroup = 8;
    g_Zuro.state.page = 2;
    g_Zuro.state.selection = 26;
    Render(b);
    // Item 18 is the last of the record; cells 1 to 8 of page 2 are empty.
    EXPECT_FALSE(AnyOtherThan(b, CellRect(5), kWhite));
    EXPECT_TRUE(AnyOtherThan(b, CellRect(0), kWhite));
}

TEST_F(GridPaint, WithoutDocumentOnlyTheBackgroundShows) {
    g_Zuro.state.selection = 4;
    TestBitmap b(240, 270, 0);
    Render(b);
    EXPECT_FALSE(AnyOtherThan(b, RECT{0, 0, 240, 270}, kWhite));
}

TEST_F(GridPaint, PartOfTheGridIsRedrawnWithTheCellsItTouches) {
    WriteStrip("000.gif");
    LoadItems();
    auto doc = MakeDocument(9, 0);
    for (ShellGroup& g : doc->groups) g.icon = 0;
    Zuro_CreateShell(doc.get());
    g_Zuro.state.selection = 4;
    g_Pulse.fade = 100;
    TestBitmap whole(240, 270, 0);
    Render(whole);
    TestBitmap part(240, 270, 0);
    RECT cell4 = CellRect(4);
    RenderGrid(part.dc, 240, 270, &cell4);
    EXPECT_FALSE(AnyOtherThan(part, CellRect(0), 0));  // untouched
    for (int y = cell4.top; y < cell4.bottom; ++y) {
        for (int x = cell4.left; x < cell4.right; ++x) {
            ASSERT_EQ(part.At(x, y), whole.At(x, y)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace zurotest
