// Edit fields (typing, caret keys, read-only and single-line rules) and image lists (splitting
// a strip into pictures, refusing strips that do not split, transparency when drawn).
#include "controls_fixture.h"

#include <ce/gdi.h>

#include <string>

namespace controlstest {
namespace {

// Checks edit fields and image lists through the messages and calls a program would use, and reads
// the outcome back as text, pixels, counts and return values. Edit fields are children of the
// fixture's host window, which records their WM_COMMAND messages; keys are sent straight to the
// field, with no message loop in between. Image lists are fed bitmaps whose pixel colours tell
// which picture they came from.
std::u16string TextOf(HWND hwnd) {
    WCHAR buffer[300] = {};
    GetWindowTextW(hwnd, buffer, 300);
    return buffer;
}

void Type(HWND edit, const std::u16string& keys) {
    for (char16_t ch : keys) SendMessageW(edit, WM_CHAR, ch, 1);
}

TEST_F(ControlTest, TypingEditsTheFieldAtTheCaret) {
    struct Case {
        const char* what;
        DWORD style;
        std::u16string initial;
        std::u16string keys;
        std::u16string expected;
    };
    // The styles ending in 004, 080 and 880 give the multi-line, single-line and read-only fields.
    // In the second row Enter turns x into x, CR, LF; the first backspace must take both
    // characters and the second the x. Taking one character at a time would end in xy.
    const Case cases[] = {
        {"multi-line keeps Enter as a line break", 0x50800004, u"", u"ab\rc", u"ab\r\nc"},
        {"backspace removes a whole line break", 0x50800004, u"x", u"\r\b\by", u"y"},
        {"single-line ignores Enter", 0x50800080, u"", u"a\rb", u"ab"},
        {"read-only ignores typing", 0x50800880, u"prompt", u"zz\b", u"prompt"},
        {"typing continues after the initial text", 0x50800004, u"Hi", u" there", u"Hi there"},
        {"backspace at the start does nothing", 0x50800004, u"", u"\b\b", u""},
    };
    for (const Case& c : cases) {
        HWND edit = CreateWindowExW(0, WC_EDIT, c.initial.c_str(), c.style, 0, 0, 200, 40, host_,
                                    reinterpret_cast<HMENU>(1222), nullptr, nullptr);
        ASSERT_NE(edit, nullptr) << c.what;
        Type(edit, c.keys);
        EXPECT_EQ(TextOf(edit), c.expected) << c.what;
        DestroyWindow(edit);
    }
}

TEST_F(ControlTest, CaretKeysAndSetWindowTextMoveWhereTypingGoes) {
    HWND edit = CreateWindowExW(0, WC_EDIT, u"ac", 0x50800004, 0, 0, 200, 40, host_,
                                reinterpret_cast<HMENU>(1222), nullptr, nullptr);
    SendMessageW(edit, WM_KEYDOWN, VK_LEFT, 0);
    Type(edit, u"b");
    EXPECT_EQ(TextOf(edit), u"abc");
    SendMessageW(edit, WM_KEYDOWN, VK_HOME, 0);
    SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(TextOf(edit), u"bc");
    // Text set by the program is typed into like any other.
    SetWindowTextW(edit, u"new");
    SendMessageW(edit, WM_KEYDOWN, VK_END, 0);
    Type(edit, u"!");
    EXPECT_EQ(TextOf(edit), u"new!");
    // Every change is announced to the parent with EN_CHANGE and the control id.
    EXPECT_FALSE(Commands().empty());
    // The low word is the control id and the high word the notification code. The last command
    // recorded comes from typing the exclamation mark.
    EXPECT_EQ(Commands().back(), static_cast<WPARAM>(MAKEWPARAM(1222, EN_CHANGE)));
}

// Dark pixels inside the field's border once it has painted.
int InkInside(HWND edit) {
    // Any pending painting is done first, since pixels read before it would not show the current
    // text.
    UpdateWindow(edit);
    RECT client{};
    GetClientRect(edit, &client);
    HDC dc = GetDC(edit);
    int ink = 0;
    for (int y = 2; y < client.bottom - 2; ++y) {
        for (int x = 2; x < client.right - 2; ++x) ink += GetPixel(dc, x, y) == RGB(0, 0, 0);
    }
    ReleaseDC(edit, dc);
    return ink;
}

TEST_F(ControlTest, AReadOnlyFieldShowsTheStartOfALongTextAndATypingFieldItsEnd) {
    // A letter followed by more blanks than the field can show.
    const std::u16string text = u"W" + std::u16string(80, u' ');
    // The letter is the only ink in the text, so a black pixel means that its start is in view.
    // The text is given both at creation and afterwards, because the field has to choose the
    // visible part each time.
    struct Case {
        const char* what;
        DWORD style;
        bool letterShown;
    } cases[] = {
        {"read-only line (a prompt, a path)", 0x50800880, true},
        {"line the user types into", 0x50800080, false},
    };
    for (const Case& c : cases) {
        HWND edit = CreateWindowExW(0, WC_EDIT, text.c_str(), c.style, 0, 0, 60, 20, host_, nullptr,
                                    nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(InkInside(edit) > 0, c.letterShown) << c.what << ", created with the text";
        SetWindowTextW(edit, text.c_str());
        EXPECT_EQ(InkInside(edit) > 0, c.letterShown) << c.what << ", text set later";
        DestroyWindow(edit);
    }
}

TEST_F(ControlTest, FontGivenWithSetFontIsKept) {
    HWND edit = CreateWindowExW(0, WC_EDIT, u"", 0x50800004, 0, 0, 200, 40, host_, nullptr, nullptr,
                                nullptr);
    LOGFONTW logFont{};
    logFont.lfHeight = 14;
    logFont.lfWeight = 200;
    HFONT font = CreateFontIndirectW(&logFont);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    // The window goes before the font, so the control is not left holding a deleted one.
    DestroyWindow(edit);
    DeleteObject(font);
}

// A strip of `count` pictures of 4 x 3, picture n filled with colour n + 1 except for a green
// corner pixel.
HBITMAP MakeStrip(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run from the top down, so row 0 below is the top one and
    // the marked corner the upper left.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool corner = x % 4 == 0 && y == 0;
            // For x = 9 this gives 9 / 4 + 1 = 3, the colour of the third picture. It reads back
            // as blue 3, because the low byte of a 32-bit pixel is blue.
            pixels[y * width + x] = corner ? 0x0000FF00u : static_cast<uint32_t>(x / 4 + 1);
        }
    }
    return bitmap;
}

TEST_F(ControlTest, ImageListSplitsAStripAndRefusesOneThatDoesNotSplit) {
    HIMAGELIST list = ImageList_Create(4, 3, ILC_MASK, 3, 0);
    ASSERT_NE(list, nullptr);
    HBITMAP strip = MakeStrip(12, 3);
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(0, 255, 0)), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    HBITMAP ragged = MakeStrip(13, 3);
    HBITMAP tall = MakeStrip(12, 4);
    // A width of 13 is no multiple of 4, and a height of 4 is not the list's 3. Each refusal
    // returns -1 and must not add even the pictures that would fit, so the count stays at 3.
    EXPECT_EQ(ImageList_AddMasked(list, ragged, RGB(0, 255, 0)), -1);
    EXPECT_EQ(ImageList_AddMasked(list, tall, RGB(0, 255, 0)), -1);
    EXPECT_EQ(ImageList_AddMasked(list, nullptr, RGB(0, 255, 0)), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(0, 255, 0)), 3);  // appended after

    // Drawing picture 2 leaves the transparent corner alone and paints the rest.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = MakeStrip(4, 3);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all{0, 0, 4, 3};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    ASSERT_TRUE(ImageList_Draw(list, 2, dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
    // Picture 2, counted from 0, is filled with colour 3. Index 9 below fails because the list
    // holds six pictures.
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 3));
    EXPECT_FALSE(ImageList_Draw(list, 9, dc, 0, 0, ILD_TRANSPARENT));
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(strip), static_cast<HGDIOBJ>(ragged), static_cast<HGDIOBJ>(tall),
          static_cast<HGDIOBJ>(target), static_cast<HGDIOBJ>(white)})
        DeleteObject(object);

    EXPECT_TRUE(ImageList_Destroy(list));
    // A destroyed list must be recognised as such: destroying it again fails, and it counts no
    // pictures.
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_Create(0, 3, ILC_MASK, 1, 0), nullptr);
}

}  // namespace
}  // namespace controlstest
