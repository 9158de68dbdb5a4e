// The text input page, driven from inside its own message loop: OK with text, OK empty, Cancel,
// 254 characters in and out, a text longer than the caller's limit, and the Autosms item that
// opens it.
#include "main_fixture.h"

#include "page_frame.h"
#include "settings_commands.h"
#include "shell_events.h"
#include "system_actions.h"
#include "text_input_page.h"

#include <ce/controls.h>
#include <ce/gdi.h>
#include <ce/shell.h>

#include <cstring>

using namespace maintest;

namespace {

// The page's parts as the test finds them: the input field has the focus, its parent is the
// page, and the prompt is the page's other field.
struct PageParts {
    HWND field;
    HWND page;
};

// Relies on TextInputPage giving the input field the focus before it enters its loop, so it is
// valid only in a step that runs while the page is open.
PageParts FindPage() {
    HWND field = GetFocus();
    return {field, GetParent(field)};
}

// SendMessageW returns only after the page has handled the command, so the result is already
// captured and the page told to close. Read anything needed from the page before calling this.
void Choose(UINT command) {
    SendMessageW(FindPage().page, WM_COMMAND, command, 0);
}

// Replaces the whole content of the field, including the initial text, rather than adding to it.
void Type(const std::u16string& text) {
    SetWindowTextW(FindPage().field, text.c_str());
}

std::u16string FieldText() {
    WCHAR text[2048] = {};
    GetWindowTextW(FindPage().field, text, 2048);
    return text;
}

class TextInput : public MainTest {
  protected:
    // Opens the page with limit maxLength and returns what it gave back.
    std::u16string Run(const std::u16string& initial, int maxLength = 255) {
        // Filled with '?' and holding no zero, so the text returned below ends properly only if
        // the page wrote its own terminator. The extra element is room for that zero when the text
        // has maxLength characters.
        std::vector<WCHAR> result(static_cast<size_t>(maxLength) + 1, u'?');
        std::vector<BoxSeen> boxes = WithBoxes([&] {
            TextInputPage(g_Main.instance, grid_, u"TextInput", u"Your reply", initial.c_str(),
                          result.data(), maxLength);
        });
        EXPECT_TRUE(boxes.empty());
        // Proves that the queued steps really ran. A page that returned early would otherwise
        // leave its step waiting.
        EXPECT_EQ(PendingPageSteps(), 0u);
        return result.data();
    }
};

TEST_F(TextInput, OkReturnsTheTypedText) {
    std::u16string seen;
    // The step is queued before Run, because Run blocks in the page's loop until a step chooses OK
    // or Cancel.
    OnPage([&] {
        seen = FieldText();
        Type(u"Busy, call later");
        Choose(PAGE_OK);
    });
    EXPECT_EQ(Run(u"start"), u"Busy, call later");
    EXPECT_EQ(seen, u"start");
    // The focus is back on the owner and the page is gone.
    EXPECT_EQ(GetFocus(), grid_);
}

TEST_F(TextInput, OkOnAnEmptyFieldReturnsEmpty) {
    OnPage([] {
        Type(u"");
        Choose(PAGE_OK);
    });
    // The page opens with "start", so an empty result shows that the field was read at OK and the
    // initial text was not handed back.
    EXPECT_EQ(Run(u"start"), u"");
}

TEST_F(TextInput, CancelAfterTypingReturnsEmpty) {
    OnPage([] {
        Type(u"typed");
        Choose(PAGE_CANCEL);
    });
    EXPECT_EQ(Run(u"start"), u"");
}

TEST_F(TextInput, TwoHundredFiftyFourCharactersComeBackUnchanged) {
    const std::u16string text(254, u'w');
    // Nothing is typed: the initial text itself makes the round trip, and 254 is below the default
    // limit of 255, so no cut applies.
    OnPage([] { Choose(PAGE_OK); });
    EXPECT_EQ(Run(text), text);
}

TEST_F(TextInput, LongerTextIsCutToTheLimit) {
    OnPage([] {
        Type(std::u16string(300, u'z'));
        Choose(PAGE_OK);
    });
    // All 300 characters fit in the page's own buffer of 1024. The cut to 255 happens when the
    // text is copied to the caller.
    EXPECT_EQ(Run(u"", 255), std::u16string(255, u'z'));
}

TEST_F(TextInput, TheFieldsFollowTheFrameLayout) {
    RECT fieldRect{};
    RECT pageRect{};
    LONG style = 0;
    // The measurements are copied out inside the step, because the windows are gone once Run
    // returns.
    OnPage([&] {
        PageParts parts = FindPage();
        GetWindowRect(parts.field, &fieldRect);
        GetClientRect(parts.page, &pageRect);
        style = static_cast<LONG>(GetWindowLongW(parts.field, GWL_STYLE));
        Choose(PAGE_CANCEL);
    });
    Run(u"");
    EXPECT_EQ(static_cast<DWORD>(style), TEXT_INPUT_FIELD_STYLE);
    EXPECT_EQ(fieldRect.bottom - fieldRect.top,
              (pageRect.bottom - pageRect.top) - 2 * PAGE_FIELD_HEIGHT * g_Main.SFy);
    EXPECT_EQ(fieldRect.right - fieldRect.left, pageRect.right - pageRect.left);
}

TEST_F(TextInput, BothFieldsArePlacedAndPaintedAsSoonAsThePageOpens) {
    std::vector<ControlSeen> controls;
    OnPage([&] {
        controls = PageControls(FindPage().page);
        Choose(PAGE_CANCEL);
    });
    Run(u"");
    // An ASSERT, because the checks below index both entries. The prompt is expected first, in the
    // order in which the page creates its controls.
    ASSERT_EQ(controls.size(), 2u);
    // The prompt line across the top, the input field below it down to one line above the
    // bottom of the 240 x 320 page.
    EXPECT_EQ(RectText(controls[0].onScreen), "0,0,240,20");
    EXPECT_EQ(RectText(controls[1].onScreen), "0,20,240,300");
    for (const ControlSeen& control : controls) {
        SCOPED_TRACE(RectText(control.onScreen));
        EXPECT_TRUE(control.painting);
        // The area waiting to be painted must be the whole control, not just a strip of it.
        EXPECT_EQ(RectText(control.toPaint), RectText(control.size));
    }
}

TEST_F(TextInput, TheWaitCursorIsDownWhileThePageWaitsAndBackWhenItCloses) {
    ShowWaitCursor(true);
    ce::CursorState onPage{};
    OnPage([&] {
        onPage = ce::GetCursorState();
        Choose(PAGE_OK);
    });
    Run(u"text");
    // Only a visible wait cursor is ruled out. A hidden cursor or an ordinary one is accepted.
    EXPECT_FALSE(onPage.visible && onPage.wait);
    const ce::CursorState after = ce::GetCursorState();
    EXPECT_TRUE(after.visible && after.wait);
    // Takes down the cursor this test put up itself, since the page restored it on closing.
    ShowWaitCursor(false);
}

// No step is queued, because a limit of 0 returns before any window or loop exists. The old
// content must survive, not even being replaced by an empty text.
TEST_F(TextInput, ZeroLimitReturnsAtOnceAndLeavesTheResult) {
    WCHAR result[4] = {u'k', u'e', u'e', 0};
    TextInputPage(g_Main.instance, grid_, u"TextInput", u"p", u"i", result, 0);
    EXPECT_EQ(std::u16string(result), u"kee");
}

// ---- the Autosms item opens the page
// -------------------------------------------------------------

class AutosmsReply : public MainTest {
  protected:
    // The base setup runs first, and the values the tests depend on are then put over it.
    // Notifications are off so that no explaining box mixes with the boxes being checked.
    void SetUp() override {
        MainTest::SetUp();
        g_Main.shell.groups[1].items[Autosms].commandId = SettingCommandId(Autosms);
        g_Main.settings.Switch[Autoreject] = 1;
        g_Main.settings.Switch[Notifications] = 0;
        SetSettingText(&g_Main.settings, Autosms, u"old reply");
        monitor_ = StartMonitor();
    }
    // The page runs inside OnShellEvent, so a step that closes it must be queued before this is
    // called.
    std::vector<BoxSeen> Press() {
        return WithBoxes([] {
            ExeciRecord record{ZURO_EXECI_ITEM, 1, Autosms};
            OnShellEvent(CE_EXECI, &record, sizeof(record));
        });
    }
    std::u16string SlotText() {
        WCHAR text[SETTING_TEXT_CHARS] = {};
        GetSettingText(&g_Main.settings, Autosms, text, SETTING_TEXT_CHARS);
        return text;
    }
    std::unique_ptr<StandInMonitor> monitor_;
};

TEST_F(AutosmsReply, AcceptedTextIsStoredAndConfirmed) {
    std::u16string initial;
    OnPage([&] {
        initial = FieldText();
        Type(u"In a meeting");
        Choose(PAGE_OK);
    });
    std::vector<BoxSeen> boxes = Press();
    EXPECT_EQ(initial, u"old reply");
    EXPECT_EQ(boxes,
              (std::vector<BoxSeen>{{u"text S33", u"In a meeting", MB_OK | MB_ICONINFORMATION}}));
    EXPECT_EQ(g_Main.settings.Switch[Autosms], 1);
    EXPECT_EQ(SlotText(), u"In a meeting");
    SettingsRecord saved{};
    std::string bytes = ConfigBytes();
    // The size is checked before the copy, because memcpy reads sizeof(saved) bytes whatever the
    // file holds.
    ASSERT_EQ(bytes.size(), sizeof(saved));
    std::memcpy(&saved, bytes.data(), sizeof(saved));
    EXPECT_EQ(saved.Switch[Autosms], 1);
    EXPECT_EQ(std::u16string(saved.SettingText[Autosms]), u"In a meeting");
}

// The page reports Cancel as an empty text. The item then ends switched off, but the stored reply
// is kept for the next time.
TEST_F(AutosmsReply, CancelSwitchesItBackOffAndKeepsTheOldText) {
    OnPage([] { Choose(PAGE_CANCEL); });
    EXPECT_EQ(Press(), std::vector<BoxSeen>{});
    EXPECT_EQ(g_Main.settings.Switch[Autosms], 0);
    EXPECT_EQ(SlotText(), u"old reply");
}

TEST_F(AutosmsReply, ThreeHundredTypedCharactersKeep254InTheSlot) {
    OnPage([] {
        Type(std::u16string(300, u'r'));
        Choose(PAGE_OK);
    });
    std::vector<BoxSeen> boxes = Press();
    ASSERT_EQ(boxes.size(), 1u);
    // Two limits act in turn: the page hands back 255 of the 300 characters, which the box shows,
    // and the slot keeps 254 of them.
    EXPECT_EQ(boxes[0].text, std::u16string(255, u'r'));
    EXPECT_EQ(SlotText(), std::u16string(254, u'r'));
}

}  // namespace
