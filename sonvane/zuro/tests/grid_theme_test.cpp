// The theme from the registry: defaults, derived colours, byte-sized values, the font height
// by the scale factor, and the background picture being replaced on a reload.
#include "zuro_fixture.h"

#include "grid_theme.h"

#include <ce/registry.h>
#include <ce/wstring.h>

#include <registry_values.h>

namespace zurotest {
namespace {

// Checks the colour arithmetic on its own first, then the loaded theme as it appears in the global
// g_Theme. The ThemeLoad tests write registry values to the test's own device and call Load, which
// sets the scale factor and the registry path before it runs LoadTheme. g_Theme is shared, so each
// Load has to overwrite what the one before it left, and the loops over cases and the picture
// tests depend on that. The last test goes through the grid window instead and reloads by a
// message.
TEST(ThemeColours, MixColourMovesEachChannelTowardWhite) {
    struct Case {
        COLORREF base;
        BYTE divisor;
        COLORREF mix;
    };
    // The expected channel is c + (255 - c) / divisor in integer division. A channel at FF
    // therefore stays FF, and a channel at 00 with divisor 4 becomes 255 / 4 = 63, or 0x3F.
    // Divisor 1 gives white, while divisor 255 moves black by just one step.
    const Case cases[] = {
        {0x00FF0000, 2, 0x00FF7F7F},   {0x00FF0000, 4, 0x00FF3F3F},
        {0x00FF0000, 1, 0x00FFFFFF},   {0x00FF0000, 0, 0x00FF7F7F},  // 0 counts as 2
        {0x00102030, 3, 0x005F6A75},  // 0x30 + 0xCF / 3, 0x20 + 0xDF / 3, 0x10 + 0xEF / 3
        {0x00000000, 255, 0x00010101},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MixColor(c.base, c.divisor), c.mix)
            << std::hex << c.base << " / " << int(c.divisor);
    }
}

// The division drops the remainder, so a channel of 0 gives 85 and one of 255 gives 170. Whatever
// the highlight, the selector stays in that middle range.
TEST(ThemeColours, SelectorFromTheHighlightColour) {
    struct Case {
        COLORREF highlight;
        COLORREF selector;
    };
    // Each channel c becomes (c + 255) / 3.
    const Case cases[] = {
        {0x00000080, 0x0055557F},  // red (128 + 255) / 3 = 127, green and blue 85
        {0x00000000, 0x00555555},
        {0x00FFFFFF, 0x00AAAAAA},
        {0x00C56A31, 0x00967865},  // 0x31 -> 101, 0x6A -> 120, 0xC5 -> 150
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectorFromHighlight(c.highlight), c.selector) << std::hex << c.highlight;
    }
}

class ThemeLoad : public ZuroTest {
  protected:
    // Call this after the registry values are written, because they are read during LoadTheme. The
    // font height in g_Theme is already multiplied by sfy, so the scale has to be set before the
    // load.
    void Load(int sfy = 1) {
        Zuro_SetScaleFactor(1, sfy);
        Zuro_SetRegistryPath(SONVANE_REGISTRY_KEY);
        LoadTheme();
    }
};

TEST_F(ThemeLoad, MissingValuesGiveTheDefaults) {
    Load();
    // Read from the device rather than written as a number, so the test holds for whatever
    // highlight colour the system has.
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(g_Theme.backColor, highlight);
    EXPECT_EQ(g_Theme.animations, 0);
    EXPECT_EQ(g_Theme.mixColor, MixColor(highlight, 2));
    EXPECT_EQ(g_Theme.gradientHV, 0);
    EXPECT_EQ(g_Theme.selectorColor, SelectorFromHighlight(highlight));
    EXPECT_EQ(g_Theme.backImage, nullptr);
    EXPECT_EQ(std::u16string(g_Theme.fontFace), u"Tahoma");
    EXPECT_EQ(g_Theme.fontWeight, 600);
    EXPECT_EQ(g_Theme.fontHeight, 13);
    EXPECT_EQ(g_Theme.textColor, 0u);
    EXPECT_EQ(g_Theme.gridLinesColor, 0x00DFDFDFu);
}

TEST_F(ThemeLoad, ValuesFromTheRegistryAndTheirDerivations) {
    WriteRegistryDword(u"BackColor", 0x00FF0000);
    WriteRegistryDword(u"BackGradientColorMix", 4);
    WriteRegistryDword(u"BackGradientHV", 1);
    // A stored selector colour takes precedence; the derivation from the highlight colour applies
    // only when this value is missing or 0.
    WriteRegistryDword(u"SelectorColor", 0x00123456);
    WriteRegistryText(u"FontFace", u"Courier");
    WriteRegistryDword(u"FontWeight", 400);
    WriteRegistryDword(u"FontHeight", 10);
    WriteRegistryDword(u"TextColor", 0x00FFFFFF);
    WriteRegistryDword(u"GridLinesColor", 0x00010203);
    Load(2);
    EXPECT_EQ(g_Theme.backColor, 0x00FF0000u);
    // Derived from the stored back colour and divisor 4: FF stays, and each 00 channel becomes 255
    // / 4 = 63, or 0x3F.
    EXPECT_EQ(g_Theme.mixColor, 0x00FF3F3Fu);
    EXPECT_EQ(g_Theme.gradientHV, 1);
    EXPECT_EQ(g_Theme.selectorColor, 0x00123456u);
    EXPECT_EQ(std::u16string(g_Theme.fontFace), u"Courier");
    EXPECT_EQ(g_Theme.fontWeight, 400);
    EXPECT_EQ(g_Theme.fontHeight, 20);  // 10 x SFy 2
    EXPECT_EQ(g_Theme.textColor, 0x00FFFFFFu);
    EXPECT_EQ(g_Theme.gridLinesColor, 0x00010203u);
}

TEST_F(ThemeLoad, ZeroCountsAsMissingExceptForTheTextColour) {
    for (const WCHAR* name : {u"BackColor", u"SelectorColor", u"FontWeight", u"FontHeight",
                              u"GridLinesColor", u"TextColor", u"BackGradientColorMix"}) {
        WriteRegistryDword(name, 0);
    }
    Load();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(g_Theme.backColor, highlight);
    EXPECT_EQ(g_Theme.selectorColor, SelectorFromHighlight(highlight));
    EXPECT_EQ(g_Theme.fontWeight, 600);
    EXPECT_EQ(g_Theme.fontHeight, 13);
    EXPECT_EQ(g_Theme.gridLinesColor, 0x00DFDFDFu);
    // Black is the default text colour as well as the stored one, so 0 gives the same result
    // either way.
    EXPECT_EQ(g_Theme.textColor, 0u);
    // A stored divisor of 0 ends up the same as 2, and the base is the highlight colour because
    // BackColor is 0 too.
    EXPECT_EQ(g_Theme.mixColor, MixColor(highlight, 2));
}

TEST_F(ThemeLoad, AnimationsAreOnOnlyWhenTheLowByteIsOne) {
    struct Case {
        DWORD value;
        BYTE on;
    };
    // 257 is 0x101, whose low byte is 1, so it switches on; 256 is 0x100, whose low byte is 0. The
    // 2 shows that a nonzero byte is not enough.
    for (const Case& c : {Case{1, 1}, Case{257, 1}, Case{2, 0}, Case{0, 0}, Case{256, 0}}) {
        WriteRegistryDword(u"Animations", c.value);
        Load();
        EXPECT_EQ(g_Theme.animations, c.on) << c.value;
    }
}

// Nothing is converted between types: the text "400" is not parsed as a weight, and the number 7
// is not turned into a font name.
TEST_F(ThemeLoad, ValuesOfAnotherTypeCountAsMissing) {
    WriteRegistryText(u"BackColor", u"255");
    WriteRegistryText(u"FontWeight", u"400");
    WriteRegistryDword(u"FontFace", 7);
    Load();
    EXPECT_EQ(g_Theme.backColor, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(g_Theme.fontWeight, 600);
    EXPECT_EQ(std::u16string(g_Theme.fontFace), u"Tahoma");
}

TEST_F(ThemeLoad, HugeFontHeightStaysInRange) {
    // Doubling this value would overflow a signed 32-bit integer, so the result has to be bounded;
    // the limit seen here is 2048.
    WriteRegistryDword(u"FontHeight", 0x7FFFFFFF);
    Load(2);
    EXPECT_EQ(g_Theme.fontHeight, 2048);
    // A negative height keeps its sign through the scaling: -13 x 2 = -26. Windows fonts take a
    // negative height as the character height and a positive one as the cell height.
    WriteRegistryDword(u"FontHeight", 0xFFFFFFF3);  // -13: a character height
    Load(2);
    EXPECT_EQ(g_Theme.fontHeight, -26);
}

TEST_F(ThemeLoad, FontFacesOfUpTo260CharactersAreRead) {
    struct Case {
        const char* what;
        size_t characters;
        bool withZero;  // stored with its terminating zero
        bool read;
    } cases[] = {
        {"258 characters", 258, true, true},
        {"259 characters: 520 bytes with the zero", 259, true, true},
        {"260 characters stored without a zero: 520 bytes", 260, false, true},
        {"260 characters and a zero: 522 bytes, past the registry read", 260, true, false},
        {"300 characters", 300, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string face(c.characters, u'F');
        // Written directly because WriteRegistryText always counts the terminating zero in the
        // size. The 260 characters without a zero take 520 bytes, and the loader has to add the
        // terminator itself, since the comparison below reads fontFace up to a zero.
        RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"FontFace", REG_SZ, face.c_str(),
                      static_cast<DWORD>((face.size() + (c.withZero ? 1 : 0)) * sizeof(WCHAR)));
        Load();
        // A value too long for the read is missing; the default takes its place.
        EXPECT_EQ(std::u16string(g_Theme.fontFace), c.read ? face : u"Tahoma");
    }
}

TEST_F(ThemeLoad, BackgroundPictureOfA259CharacterPathIsLoaded) {
    const std::u16string folder = u"\\Program Files\\Sonvane\\Items\\";
    // The folder has 29 characters and the extension 4, so 259 - 29 - 4 = 226 letters bring the
    // whole device path to exactly 259, or 260 with its terminating zero.
    const std::u16string name = std::u16string(259 - folder.size() - 4, u'b') + u".gif";
    ASSERT_TRUE(WriteStripGif(ItemsFolder() + "/" + ce::ToUtf8(name), 2,
                              {[](int, int) -> COLORREF { return 0x000000FF; }}));
    WriteRegistryText(u"BackImage", folder + name);
    Load();
    EXPECT_NE(g_Theme.backImage, nullptr);
}

TEST_F(ThemeLoad, BackgroundPictureIsReplacedOnReloadAndTheOldOneDeleted) {
    // The two pictures differ in width, 2 and 3 pixels, so the width read back later tells which
    // one is loaded.
    ASSERT_TRUE(WriteStripGif(ItemsFolder() + "/a.gif", 2,
                              {[](int, int) -> COLORREF { return 0x000000FF; }}));
    ASSERT_TRUE(WriteStripGif(ItemsFolder() + "/b.gif", 3,
                              {[](int, int) -> COLORREF { return 0x00FF0000; }}));
    WriteRegistryText(u"BackImage", u"\\Program Files\\Sonvane\\Items\\a.gif");
    Load();
    // Kept so that the old handle can be checked after the reload has replaced it in g_Theme.
    HBITMAP first = g_Theme.backImage;
    ASSERT_NE(first, nullptr);

    WriteRegistryText(u"BackImage", u"\\Program Files\\Sonvane\\Items\\b.gif");
    Load();
    ASSERT_NE(g_Theme.backImage, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectW(g_Theme.backImage, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(GetObjectType(first), 0u);  // deleted

    // A picture that can't be loaded clears the field; the picture of the earlier load must not
    // stay in use.
    WriteRegistryText(u"BackImage", u"\\Program Files\\Sonvane\\Items\\missing.gif");
    Load();
    EXPECT_EQ(g_Theme.backImage, nullptr);
}

TEST_F(ThemeLoad, SettingChangeReloadsTheThemeOfTheWindow) {
    ASSERT_NE(CreateGrid(), nullptr);
    // Pins the state before the change. The values are written only after the window exists, so it
    // is the message that brings them into g_Theme.
    ASSERT_EQ(g_Theme.animations, 0);
    WriteRegistryDword(u"Animations", 1);
    WriteRegistryDword(u"SelectorColor", 0x00010203);
    Send(WM_SETTINGCHANGE);
    EXPECT_EQ(g_Theme.animations, 1);
    EXPECT_EQ(g_Theme.selectorColor, 0x00010203u);
}

}  // namespace
}  // namespace zurotest
