// Typing into the focused edit field from outside the program: the handheld command's `type`
// and `key` reach the field through the device server, keys become characters in the program's
// message loop, and the program reads back the whole text even when it is longer than the
// server's window title.
#include "controls_fixture.h"

#include "tests/support/handheld_runner.h"

#include <ce/wstring.h>

#include <filesystem>
#include <string>

namespace controlstest {
namespace {

namespace fs = std::filesystem;

std::u16string WholeText(HWND hwnd) {
    int length = GetWindowTextLengthW(hwnd);
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(got));
    return text;
}

// Runs the program's message loop over everything that has arrived.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

class EditTyping : public ControlTest {
  protected:
    handheldtest::Result Handheld(const std::vector<std::string>& words) {
        return handheldtest::RunHandheld(device_.root(), device_.root(), words);
    }
};

TEST_F(EditTyping, HandheldTypeAndKeysReachTheFocusedFieldOnly) {
    // The test program depends on the command's target: a missing one is a broken build.
    ASSERT_TRUE(fs::exists(handheldtest::kHandheldBinary))
        << "the handheld command is not built: " << handheldtest::kHandheldBinary;
    // The device made for this test has the built-in classes without anyone registering them.
    WNDCLASSW known{};
    ASSERT_TRUE(GetClassInfoW(nullptr, WC_EDIT, &known));

    HWND other = CreateWindowExW(0, WC_EDIT, u"keep", 0x50800004, 0, 0, 200, 40, host_,
                                 reinterpret_cast<HMENU>(7), nullptr, nullptr);
    HWND field = CreateWindowExW(0, WC_EDIT, u"", 0x50800004, 0, 50, 200, 40, host_,
                                 reinterpret_cast<HMENU>(1222), nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(GetWindowLongW(field, GWL_ID), 1222);
    EXPECT_EQ(GetWindowLongW(other, GWL_ID), 7);
    SetFocus(field);
    Pump();

    // Longer than the 256 units the server keeps as a window's title.
    std::string typed;
    for (int i = 0; i < 40; ++i) typed += "word " + std::to_string(i) + " ";
    ASSERT_GT(typed.size(), 256u);
    ASSERT_EQ(Handheld({"type", typed}).exitCode, 0);
    // Backspace and Enter come as keys and are typed by the loop's TranslateMessage.
    for (const char* key : {"backspace", "enter", "x"}) {
        handheldtest::Result pressed = Handheld({"key", key});
        ASSERT_EQ(pressed.exitCode, 0) << key << ": " << pressed.err;
    }
    Pump();

    std::u16string expected = ce::FromUtf8(typed.substr(0, typed.size() - 1)) + u"\r\nx";
    EXPECT_EQ(WholeText(field), expected);
    EXPECT_EQ(GetWindowTextLengthW(field), static_cast<int>(expected.size()));
    EXPECT_EQ(WholeText(other), u"keep");
    // The program announced each change with the field's id.
    EXPECT_FALSE(Commands().empty());
    EXPECT_EQ(Commands().back(), static_cast<WPARAM>(MAKEWPARAM(1222, EN_CHANGE)));
}

TEST_F(EditTyping, TextLongerThanATitleIsSetAndReadWhole) {
    HWND field = CreateWindowExW(0, WC_EDIT, u"", 0x50800004, 0, 0, 200, 40, host_,
                                 reinterpret_cast<HMENU>(3), nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    std::u16string text(600, u'a');
    text[599] = u'z';
    ASSERT_TRUE(SetWindowTextW(field, text.c_str()));
    EXPECT_EQ(WholeText(field), text);
    // A short buffer gets the start of it, terminated.
    WCHAR small[5] = {u'?', u'?', u'?', u'?', u'?'};
    EXPECT_EQ(GetWindowTextW(field, small, 5), 4);
    EXPECT_EQ(std::u16string(small), u"aaaa");
    // Typing goes on at the end of the long text.
    SendMessageW(field, WM_CHAR, u'!', 1);
    EXPECT_EQ(WholeText(field), text + u"!");
}

TEST_F(EditTyping, ChildIdsAreWindowValuesOfTheirOwnProcess) {
    HWND field = CreateWindowExW(0, WC_EDIT, u"", 0x50800004, 0, 0, 200, 40, host_,
                                 reinterpret_cast<HMENU>(41), nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(GetWindowLongW(field, GWL_ID), 41);
    EXPECT_EQ(SetWindowLongW(field, GWL_ID, 42), 41);
    EXPECT_EQ(GetWindowLongW(field, GWL_ID), 42);
    // A top-level window's menu is no id.
    EXPECT_EQ(GetWindowLongW(host_, GWL_ID), 0);
    DestroyWindow(field);
    EXPECT_EQ(GetWindowLongW(field, GWL_ID), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

}  // namespace
}  // namespace controlstest
