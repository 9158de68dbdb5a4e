// The system actions: key 113 assigned and restored on a Pocket PC and elsewhere, the platform
// type, the Bluetooth settings program chosen by it, the help pages, the Bluetooth items against
// the device's radio, and the wait cursor.
#include "main_fixture.h"
#include "radio_control.h"

#include "command_dispatch.h"
#include "shell_events.h"
#include "system_actions.h"
#include "today_key.h"

#include <ce/bluetooth.h>
#include <ce/registry.h>
#include <ce/wstring.h>

#include <filesystem>

using namespace maintest;

namespace {

// An empty name writes the key's default value, where the label lives. The size counts the closing
// zero, so the stored text is terminated when it is read back.
void WriteText(const WCHAR* key, const WCHAR* name, const std::u16string& text) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(handle);
}

// ---- key 113 ------------------------------------------------------------------------------------

struct KeyCase {
    const char* name;
    bool pocketPC;
    // With nullopt the value is not written at all, which differs from writing an empty text.
    std::optional<std::u16string> label;  // what the key held before, if anything
    std::optional<std::u16string> open;
    // This differs from label when the backup was empty, because the restore then falls back to
    // "Contacts" for the label and ":MSCONTACTS" for the program.
    std::u16string restoredLabel;  // after assign then restore
    std::u16string restoredOpen;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase. It
// makes a failing case print its name instead of its raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

// In the last row the label takes (128 + 1) * 2 = 258 bytes, more than the 255 that ReadText asks
// for, so its backup is empty and the restore writes "Contacts". The short program path in the
// same row is backed up and comes back, which shows that the two values are handled independently.
const KeyCase kKeyCases[] = {
    {"PocketPCUnassigned", true, std::nullopt, std::nullopt, u"Contacts", u":MSCONTACTS"},
    {"PocketPCAssignedElsewhere", true, u"Calendar", u"\\Windows\\calendar.exe", u"Calendar",
     u"\\Windows\\calendar.exe"},
    {"HomeScreenUnassigned", false, std::nullopt, std::nullopt, u"Contacts", u":MSCONTACTS"},
    {"HomeScreenAssignedElsewhere", false, u"Tasks", u"\\Windows\\tasks.exe", u"Tasks",
     u"\\Windows\\tasks.exe"},
    // A value longer than 127 characters reads as empty and is backed up as such.
    {"OverlongValueReadsAsEmpty", true, std::u16string(128, u'L'), u"\\x.exe", u"Contacts",
     u"\\x.exe"},
};

class TodayKey : public MainTest, public ::testing::WithParamInterface<KeyCase> {};

// Runs assign and then restore on the same key. The second half depends on the backup values that
// the first half left in the registry.
TEST_P(TodayKey, AssignBacksUpAndRestoreBringsItBack) {
    const KeyCase& c = GetParam();
    // Mirrors the choice AssignTodayKey makes from isPocketPC. The other key is kept at hand to
    // prove that it stays untouched.
    const WCHAR* key = c.pocketPC ? TODAY_KEYS_113 : HOME_KEYS_113;
    const WCHAR* otherKey = c.pocketPC ? HOME_KEYS_113 : TODAY_KEYS_113;
    if (c.label) WriteText(key, u"", *c.label);
    if (c.open) WriteText(key, u"Open", *c.open);

    AssignTodayKey(u"\\Program Files\\Sonvane\\main.exe", u"Sonvane", c.pocketPC, true);
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, key, u""), u"Sonvane");
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, key, u"Open"), u"\\Program Files\\Sonvane\\main.exe");
    const bool labelFits = c.label && c.label->size() <= 127;
    // The backups are compared with an empty text, not with nullopt: a missing or unreadable value
    // still gets a backup value, and its emptiness is what later selects the fallback.
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, key, u"Bakup_Default"), labelFits ? *c.label : u"");
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, key, u"Bakup_Open"), c.open.value_or(u""));

    // The program and label are passed again, but the restore branch ignores them and works from
    // the backup values alone.
    AssignTodayKey(u"\\Program Files\\Sonvane\\main.exe", u"Sonvane", c.pocketPC, false);
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, key, u""), c.restoredLabel);
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, key, u"Open"), c.restoredOpen);
    // nullopt means that the value does not exist, which is stricter than an empty text: neither
    // call may write to the other platform's key.
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, otherKey, u""), std::nullopt);
}

// The case names become part of the test names, so gtest needs them to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Platforms, TodayKey, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- platform type and Bluetooth settings ------------------------------------------------------

// A device program that exists: the platform starts it (it ends at once).
void PlaceProgram(const MainTest& test, const std::filesystem::path& host) {
    // copy_file does not create missing directories, so the parent has to exist first. An existing
    // directory is no error here.
    std::filesystem::create_directories(host.parent_path());
    std::filesystem::copy_file("/bin/true", host,
                               std::filesystem::copy_options::overwrite_existing);
    (void)test;
}

class SystemActions : public MainTest {
  protected:
    // TEST_F builds the fixture without arguments, so the profile needs a default. A derived
    // fixture passes another one to run as a different device.
    explicit SystemActions(const std::string& profile = "qvga") : MainTest(profile) {}
};

// The steps build on each other: no program at all, then only the wrong one, then the right one
// beside it. The middle step would pass unnoticed if the platform type were ignored, so its
// failure is the real check.
TEST_F(SystemActions, PocketPCOpensTheControlPanelPage) {
    EXPECT_TRUE(IsPocketPC());
    EXPECT_FALSE(OpenBluetoothSettings());  // nothing to start yet
    PlaceProgram(*this, Host(u"\\windows\\bthbond.exe"));
    EXPECT_FALSE(OpenBluetoothSettings());  // the bonding program is not the Pocket PC's
    PlaceProgram(*this, Host(u"\\windows\\ctlpnl.exe"));
    EXPECT_TRUE(OpenBluetoothSettings());
    // The wait cursor must be down after the start, even though two failed attempts came before
    // it.
    EXPECT_FALSE(ce::GetCursorState().visible);
}

class SmartphoneActions : public SystemActions {
  protected:
    SmartphoneActions() : SystemActions("smartphone") {}
};

// The mirror image of the Pocket PC test: the control panel program is placed first, to show that
// its presence does not help on this platform.
TEST_F(SmartphoneActions, OtherPlatformsOpenTheBondingProgram) {
    EXPECT_FALSE(IsPocketPC());
    PlaceProgram(*this, Host(u"\\windows\\ctlpnl.exe"));
    EXPECT_FALSE(OpenBluetoothSettings());
    PlaceProgram(*this, Host(u"\\windows\\bthbond.exe"));
    EXPECT_TRUE(OpenBluetoothSettings());
}

TEST_F(SystemActions, BluetoothSettingsItemThatCannotStartShowsS32) {
    // The record below names group 0, item 2, so the command has to be put in exactly that slot
    // for the event to reach it.
    g_Main.shell.groups[0].items[2].commandId = ID_ITEM_BT_MANAGER;
    ExeciRecord record{ZURO_EXECI_ITEM, 0, 2};
    std::vector<BoxSeen> boxes = WithBoxes([&] { OnShellEvent(CE_EXECI, &record, 12); });
    // The comparison covers order as well as content: the explanation comes first, and the error
    // follows once the start has failed.
    EXPECT_EQ(boxes, (std::vector<BoxSeen>{Info(u"Info", u"S52"), Error(u"S32")}));

    PlaceProgram(*this, Host(u"\\windows\\ctlpnl.exe"));
    // The same record is sent again with the program in place. Only the explanation remains, which
    // ties S32 to the failed start.
    boxes = WithBoxes([&] { OnShellEvent(CE_EXECI, &record, 12); });
    EXPECT_EQ(boxes, (std::vector<BoxSeen>{Info(u"Info", u"S52")}));
}

TEST_F(SystemActions, HelpPagesOpenInTheBrowser) {
    g_Main.shell.groups[2].items[0].commandId = ID_ITEM_HELP;
    g_Main.shell.groups[2].items[1].commandId = ID_ITEM_ABOUT;
    // Starting the browser directly, before and after it is placed, shows that the result depends
    // on the program file. The loop below sees only message boxes.
    EXPECT_FALSE(RunProgram(BROWSER_PROGRAM, u"\\Program Files\\Sonvane\\help\\help.html"));
    PlaceProgram(*this, Host(u"\\Windows\\iexplore.exe"));
    EXPECT_TRUE(RunProgram(BROWSER_PROGRAM, u"\\Program Files\\Sonvane\\help\\help.html"));
    for (int item : {0, 1}) {
        ExeciRecord record{ZURO_EXECI_ITEM, 2, item};
        std::vector<BoxSeen> boxes = WithBoxes([&] { OnShellEvent(CE_EXECI, &record, 12); });
        // Exactly one box is expected for each page, so an additional error box would fail the
        // comparison.
        EXPECT_EQ(boxes, std::vector<BoxSeen>{Info(u"Info", item == 0 ? u"S67" : u"S68")});
    }
}

// ---- the Bluetooth items against the device's radio ---------------------------------------------

struct RadioItemCase {
    const char* name;
    DWORD commandId;
    BYTE notifications;
    DWORD modeBefore;
    bool radioFails;
    // The boxes in the order they must appear. An empty list means that the item has to work
    // silently.
    std::vector<BoxSeen> boxes;
    DWORD modeAfter;
};

void PrintTo(const RadioItemCase& c, std::ostream* out) {
    *out << c.name;
}

// With notifications at 1 an explaining box comes before the switch, and at 0 only errors are
// shown. Where the radio fails, modeAfter equals modeBefore, since a failed switch must not change
// the mode.
const RadioItemCase kRadioItemCases[] = {
    {"OnSwitchesOn", ID_ITEM_BT_ON, 0, BTH_POWER_OFF, false, {}, BTH_CONNECTABLE},
    {"OffSwitchesOff", ID_ITEM_BT_OFF, 0, BTH_CONNECTABLE, false, {}, BTH_POWER_OFF},
    {"OnWhileDiscoverableMakesItConnectable",
     ID_ITEM_BT_ON,
     0,
     BTH_DISCOVERABLE,
     false,
     {},
     BTH_CONNECTABLE},
    {"OnThatFailsShowsS30", ID_ITEM_BT_ON, 0, BTH_POWER_OFF, true, {Error(u"S30")}, BTH_POWER_OFF},
    {"OffThatFailsShowsS31",
     ID_ITEM_BT_OFF,
     0,
     BTH_CONNECTABLE,
     true,
     {Error(u"S31")},
     BTH_CONNECTABLE},
    {"OnExplainedFirst",
     ID_ITEM_BT_ON,
     1,
     BTH_POWER_OFF,
     false,
     {Info(u"Info", u"S50")},
     BTH_CONNECTABLE},
    {"OffExplainedThenFails",
     ID_ITEM_BT_OFF,
     1,
     BTH_CONNECTABLE,
     true,
     {Info(u"Info", u"S51"), Error(u"S31")},
     BTH_CONNECTABLE},
};

class RadioItems : public MainTest, public ::testing::WithParamInterface<RadioItemCase> {};

TEST_P(RadioItems, SwitchTheRadioUnderTheWaitCursor) {
    const RadioItemCase& c = GetParam();
    RadioControl radio(device_.root());
    // The starting mode is set while the radio still works. Arming the failure first could spoil
    // this setup step instead of the item under test.
    ASSERT_EQ(BthSetMode(c.modeBefore), ERROR_SUCCESS);
    if (c.radioFails) radio.FailWith(ERROR_GEN_FAILURE);
    g_Main.shell.groups[0].items[4].commandId = c.commandId;
    g_Main.settings.Switch[Notifications] = c.notifications;
    ExeciRecord record{ZURO_EXECI_ITEM, 0, 4};
    std::vector<BoxSeen> boxes = WithBoxes([&] { OnShellEvent(CE_EXECI, &record, 12); });
    EXPECT_EQ(boxes, c.boxes);
    // The armed failure is lifted before the mode is read, so that it applies to the item and not
    // to the check.
    radio.Clear();
    EXPECT_EQ(RadioControl::Mode(), c.modeAfter);
    // Holds for the failing rows too: an error must not leave the wait cursor on screen.
    EXPECT_FALSE(ce::GetCursorState().visible);
}

INSTANTIATE_TEST_SUITE_P(Radio, RadioItems, ::testing::ValuesIn(kRadioItemCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two shows followed by one hide must leave the cursor hidden. With a counter, as in ShowCursor,
// the second show would need a hide of its own.
TEST_F(SystemActions, WaitCursorIsNotCounted) {
    ShowWaitCursor(true);
    ce::CursorState shown = ce::GetCursorState();
    EXPECT_TRUE(shown.visible);
    EXPECT_TRUE(shown.wait);
    ShowWaitCursor(true);
    ShowWaitCursor(false);
    EXPECT_FALSE(ce::GetCursorState().visible);
}

}  // namespace
