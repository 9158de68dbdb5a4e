// What the item draws: the Today screen's background, the pictures in their normal or
// highlighted form through their masks, the focus highlight, and the labels.
#include "today_fixture.h"

#include "item_drawing.h"

#include <ce/window.h>

namespace todaytest {
namespace {

const Service kActiveStereo = {u"Stereo", ID_SUBITEM_TOGGLE_A2DP, SERVICE_ACTIVE};
const Service kIdleMono = {u"Handsfree", ID_SUBITEM_TOGGLE_MONO, SERVICE_IDLE};

const std::vector<Device> kDevices = {{u"Near", GROUP_STEREO, 1, {kActiveStereo, kIdleMono}},
                                      {u"Far", GROUP_HANDSFREE, 0, {kIdleMono}}};

class ItemDrawing : public TodayTest {
  protected:
    explicit ItemDrawing(const std::string& profile = "qvga") : TodayTest(profile) {}
    void SetUp() override {
        TodayTest::SetUp();
        WriteDocument(*MakeDocument(kDevices));
        ASSERT_NE(CreateItem(), nullptr);
    }
    // A pixel inside button b's picture, away from its label and its clear corner.
    static POINT Inside(int b) {
        const RECT& r = g_Today.buttons[b];
        return POINT{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 4};
    }
    // A pixel of the clear corner of button b's picture, where the background shows.
    static POINT Corner(int b) {
        const RECT& r = g_Today.buttons[b];
        return POINT{r.left + 1, r.top + 1};
    }
    COLORREF PictureAt(const Drawing& drawing, int b) const {
        POINT p = Inside(b);
        return drawing.At(p.x, p.y);
    }
};

TEST_F(ItemDrawing, TopLevelPicturesFollowTheDeviceKindAndRange) {
    auto drawing = Draw();
    EXPECT_EQ(TakeParentMessages(), std::vector<UINT>{TODAYM_DRAWWATERMARK});
    POINT icon = Inside(0);
    EXPECT_EQ(drawing->At(icon.x, icon.y), ICON_COLOUR);
    EXPECT_EQ(PictureAt(*drawing, 1), NormalColour(PICTURE_MAIN));
    EXPECT_EQ(PictureAt(*drawing, 2), NormalColour(PICTURE_STEREO));
    EXPECT_EQ(PictureAt(*drawing, 3), NormalColour(PICTURE_HANDSFREE_AWAY));
    // The masks' clear corners, and everything beside the buttons, show the background.
    for (int b : {0, 1, 2, 3}) {
        POINT corner = Corner(b);
        EXPECT_EQ(drawing->At(corner.x, corner.y), WATERMARK_COLOR) << b;
    }
    EXPECT_EQ(drawing->At(24, 30), WATERMARK_COLOR);
    EXPECT_EQ(drawing->At(200, 20), WATERMARK_COLOR);  // no fourth device
}

TEST_F(ItemDrawing, PressedButtonShowsItsHighlightedPair) {
    POINT main = Inside(1);
    Press(main.x, main.y);
    auto pressed = Draw();
    EXPECT_EQ(PictureAt(*pressed, 1), HighlightedColour(PICTURE_MAIN));
    EXPECT_EQ(PictureAt(*pressed, 2), NormalColour(PICTURE_STEREO));
}

TEST_F(ItemDrawing, SelectedItemHighlightsTheFocusedButton) {
    // Not selected: no highlight anywhere.
    auto plain = Draw();
    POINT corner = Corner(0);
    EXPECT_EQ(plain->At(corner.x, corner.y), WATERMARK_COLOR);

    // Selected: the focused button's rectangle is filled with the highlight colour and its
    // picture switches to the highlighted pair.
    Send(WM_TODAYCUSTOM_RECEIVEDSELECTION, VK_DOWN);
    Send(WM_TODAYCUSTOM_USERNAVIGATION, VK_DOWN);
    auto selected = Draw();
    corner = Corner(1);
    EXPECT_EQ(selected->At(corner.x, corner.y), HIGHLIGHT_COLOR);
    EXPECT_EQ(PictureAt(*selected, 1), HighlightedColour(PICTURE_MAIN));
    corner = Corner(0);
    EXPECT_EQ(selected->At(corner.x, corner.y), WATERMARK_COLOR);

    Send(WM_TODAYCUSTOM_LOSTSELECTION);
    auto lost = Draw();
    corner = Corner(1);
    EXPECT_EQ(lost->At(corner.x, corner.y), WATERMARK_COLOR);
    EXPECT_EQ(PictureAt(*lost, 1), NormalColour(PICTURE_MAIN));
}

TEST_F(ItemDrawing, OpenGroupShowsBackAndTheServiceStates) {
    POINT near = Inside(2);
    Press(near.x, near.y);
    Release(near.x, near.y);
    Send(WM_TODAYCUSTOM_RECEIVEDSELECTION, VK_DOWN);
    Send(WM_TODAYCUSTOM_USERNAVIGATION, VK_DOWN);
    Send(WM_TODAYCUSTOM_USERNAVIGATION, VK_DOWN);  // the focus on the stereo service
    auto drawing = Draw();
    EXPECT_EQ(PictureAt(*drawing, 1), NormalColour(PICTURE_BACK));
    // The active stereo service shows its highlighted pair, the idle mono service its normal
    // pair; the focus highlights the rectangle but not the service's picture.
    EXPECT_EQ(PictureAt(*drawing, 2), HighlightedColour(PICTURE_STEREO));
    EXPECT_EQ(PictureAt(*drawing, 3), NormalColour(PICTURE_HANDSFREE));
    POINT corner = Corner(2);
    EXPECT_EQ(drawing->At(corner.x, corner.y), HIGHLIGHT_COLOR);
    EXPECT_EQ(drawing->At(200, 20), WATERMARK_COLOR);
}

TEST_F(ItemDrawing, MissingPictureLeavesTheBackground) {
    DeleteObject(g_Today.pictures.slot[PICTURE_STEREO]);
    g_Today.pictures.slot[PICTURE_STEREO] = nullptr;
    auto drawing = Draw();
    EXPECT_EQ(PictureAt(*drawing, 2), WATERMARK_COLOR);
    EXPECT_EQ(PictureAt(*drawing, 3), NormalColour(PICTURE_HANDSFREE_AWAY));
}

class ItemDrawingVga : public ItemDrawing {
  protected:
    ItemDrawingVga() : ItemDrawing("vga") {}
};

TEST_F(ItemDrawingVga, PicturesAreDrawnFromTheirDoubledFrames) {
    auto drawing = Draw();
    POINT icon = Inside(0);
    EXPECT_EQ(drawing->At(icon.x, icon.y), ICON_COLOUR);
    // The second frame (the mask) starts at x = 96: a 48-pixel reading would draw mask white.
    const RECT& main = g_Today.buttons[1];
    EXPECT_EQ(drawing->At(main.right - 2, main.top + 40), NormalColour(PICTURE_MAIN));
    EXPECT_EQ(drawing->At(main.left + 2 * CLEAR_CORNER - 1, main.top + 1), WATERMARK_COLOR);
    EXPECT_EQ(drawing->At(main.left + 2 * CLEAR_CORNER, main.top + 1), NormalColour(PICTURE_MAIN));
}

TEST(ButtonLabels, NineCharactersOrMoreAreCutWithAnEllipsis) {
    struct Case {
        const char16_t* title;
        const char16_t* label;
    };
    const Case cases[] = {
        {u"", u""},
        {u"Headset", u"Headset"},
        {u"Eight ch", u"Eight ch"},
        {u"Nine char", u"Nine char..."},
        {u"A long device name", u"A long de..."},
    };
    for (const Case& c : cases) {
        WCHAR title[SHELL_TITLE_CHARS] = {};
        SetShellTitle(title, c.title);
        EXPECT_EQ(ButtonLabel(title), c.label);
    }
    // A title field without its zero ends with the field.
    WCHAR unterminated[SHELL_TITLE_CHARS];
    for (WCHAR& ch : unterminated) ch = u'x';
    EXPECT_EQ(ButtonLabel(unterminated), u"xxxxxxxxx...");
}

TEST_F(ItemDrawing, LabelsAreDrawnInTheTextColourAtTheBottomOfTheButton) {
    auto drawing = Draw();
    const RECT& far = g_Today.buttons[3];
    int inLabel = 0;
    for (int y = far.bottom - 14; y < far.bottom; ++y) {
        for (int x = far.left; x < far.right; ++x) inLabel += drawing->At(x, y) == TEXT_COLOR;
    }
    EXPECT_GT(inLabel, 0);  // glyph edges are blended, their cores are the text colour
    // The upper part of the picture has no text.
    for (int x = far.left + 8; x < far.right - 8; ++x)
        EXPECT_NE(drawing->At(x, far.top + 12), TEXT_COLOR);
}

}  // namespace
}  // namespace todaytest
