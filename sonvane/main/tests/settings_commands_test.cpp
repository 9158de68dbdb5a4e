// The Settings items: each switch with its rules, the explanations under Notifications, the
// bytes saved to "config.dat", the registry values written and the SETTINGS request sent.
#include "main_fixture.h"

#include "command_dispatch.h"
#include "registry_values.h"
#include "settings_commands.h"
#include "shell_events.h"
#include "today_key.h"

#include <ce/registry.h>

#include <array>

using namespace maintest;

namespace {

using Switches = std::array<BYTE, SETTINGS_COUNT>;

// The document's Settings group, as the monitor builds it: group 1, item n carries 74 + n.
void PutSettingsGroup() {
    // Group 1 is the group PressSetting names in its record, so item n of a press resolves to the
    // command written here for slot n.
    ShellGroup& group = g_Main.shell.groups[1];
    group.kind = GROUP_MENU;
    group.itemCount = SETTINGS_COUNT;
    for (int n = 0; n < SETTINGS_COUNT; ++n) group.items[n].commandId = SettingCommandId(n);
    // Three groups, 0 to 2, put group 1 inside the document. The reload test relies on this number
    // being different from the 4 in its new file.
    g_Main.shell.groupCount = 3;
}

// Executes settings item n through the grid library's callback.
void PressSetting(int n) {
    ExeciRecord record{ZURO_EXECI_ITEM, 1, n};
    // The answer is 1 even when a rule refuses the switch. A refusal shows in the boxes and in the
    // saved bytes, so the tests look there and not at this value.
    EXPECT_EQ(OnShellEvent(CE_EXECI, &record, sizeof(record)), 1);
}

Switches Defaults() {
    Switches s{};
    // Four switches are on and the value-initialised rest are 0. Notifications being among them is
    // why a case that starts from Defaults() also expects the explanation of its item.
    s[RingTone] = s[AftercallResume] = s[TodayItem] = s[Notifications] = 1;
    return s;
}

Switches With(Switches s, std::initializer_list<std::pair<int, BYTE>> changes) {
    // The switches are passed by value, so the base set stays as it was. Changes are applied in
    // order, and a later pair for the same index would win.
    for (auto [index, value] : changes) s[index] = value;
    return s;
}

struct SettingCase {
    // The name also becomes the suffix of the generated test, so it must be unique in the table
    // and hold only letters, digits and underscores.
    const char* name;
    int n;                          // the item pressed
    Switches before;                // switches before the press
    Switches after;                 // switches saved afterwards
    std::vector<BoxSeen> expected;  // boxes shown, in order
};

// GoogleTest finds this by the type of its argument and prints the case's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const SettingCase& c, std::ostream* out) {
    *out << c.name;
}

// Objects of one file are initialised in the order they are defined, so this must stay above
// kSettingCases, which copies it while the table is built.
const Switches kQuiet = With(Defaults(), {{Notifications, 0}});

// With Notifications on, the explanation comes first and a refusal second: Autoanswer while
// Autoreject is on gives S57, then S47. From kQuiet the same press gives S47 alone, since a
// refusal is shown whatever Notifications says. A refused case has equal switches before and
// after.
const SettingCase kSettingCases[] = {
    {"RingToneOffExplained",
     RingTone,
     Defaults(),
     With(Defaults(), {{RingTone, 0}}),
     {Info(u"Info", u"S53")}},
    {"RingToneOffQuiet", RingTone, kQuiet, With(kQuiet, {{RingTone, 0}}), {}},
    {"AftercallResume",
     AftercallResume,
     Defaults(),
     With(Defaults(), {{AftercallResume, 0}}),
     {Info(u"Info", u"S54")}},
    {"AutospeakerphoneOn",
     Autospeakerphone,
     Defaults(),
     With(Defaults(), {{Autospeakerphone, 1}}),
     {Info(u"Info", u"S56")}},
    {"AutoanswerOn",
     Autoanswer,
     Defaults(),
     With(Defaults(), {{Autoanswer, 1}}),
     {Info(u"Info", u"S57")}},
    {"AutoanswerRefusedWhileAutoreject",
     Autoanswer,
     With(Defaults(), {{Autoreject, 1}}),
     With(Defaults(), {{Autoreject, 1}}),
     {Info(u"Info", u"S57"), Info(u"Info", u"S47")}},
    {"AutoanswerRefusedQuietStillSaysWhy",
     Autoanswer,
     With(kQuiet, {{Autoreject, 1}}),
     With(kQuiet, {{Autoreject, 1}}),
     {Info(u"Info", u"S47")}},
    {"AutorejectRefusedWhileAutoanswer",
     Autoreject,
     With(Defaults(), {{Autoanswer, 1}}),
     With(Defaults(), {{Autoanswer, 1}}),
     {Info(u"Info", u"S58"), Info(u"Info", u"S48")}},
    {"AutorejectOffClearsAutosms",
     Autoreject,
     With(kQuiet, {{Autoreject, 1}, {Autosms, 1}}),
     kQuiet,
     {}},
    {"AutorejectOnKeepsAutosmsOff", Autoreject, kQuiet, With(kQuiet, {{Autoreject, 1}}), {}},
    {"AutosmsNeedsAutoreject",
     Autosms,
     Defaults(),
     Defaults(),
     {Info(u"Info", u"S59"), Info(u"Info", u"S46")}},
    {"AutosmsNeedsAutorejectQuiet", Autosms, kQuiet, kQuiet, {Info(u"Info", u"S46")}},
    {"AutosmsOff",
     Autosms,
     With(kQuiet, {{Autoreject, 1}, {Autosms, 1}}),
     With(kQuiet, {{Autoreject, 1}}),
     {}},
    {"AutoBluetoothOn", AutoBluetooth, kQuiet, With(kQuiet, {{AutoBluetooth, 1}}), {}},
    {"AutoexecuteOff", Autoexecute, With(kQuiet, {{Autoexecute, 1}}), kQuiet, {}},
    {"NotificationsOnExplainsItself", Notifications, kQuiet, Defaults(), {Info(u"Info", u"S65")}},
    {"NotificationsOffIsQuiet", Notifications, Defaults(), kQuiet, {}},
    {"RestoreDefaultsNo",
     RestoreDefaults,
     With(kQuiet, {{Autoanswer, 1}, {RingTone, 0}}),
     With(kQuiet, {{Autoanswer, 1}, {RingTone, 0}}),
     {Question(u"Confirm", u"S35")}},
};

class SettingCommand : public MainTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingCommand, SwitchesSavesAndTellsTheMonitor) {
    const SettingCase& c = GetParam();
    // The monitor must be there before the press. Without one the request fails and an S42 box is
    // added to those the case lists.
    auto monitor = StartMonitor();
    PutSettingsGroup();
    std::copy(c.before.begin(), c.before.end(), g_Main.settings.Switch);

    std::vector<BoxSeen> boxes = WithBoxes([&] { PressSetting(c.n); });

    EXPECT_EQ(boxes, c.expected);
    // The record starts as zeros and receives only the switches, so the comparison covers the
    // whole record and not just the byte that was pressed.
    SettingsRecord expected{};
    std::copy(c.after.begin(), c.after.end(), expected.Switch);
    EXPECT_TRUE(ConfigBytes() == RecordBytes(expected)) << DescribeSwitches(ConfigBytes());
    // One request is expected for every case, including the refused ones and a No to S35: the save
    // and the request follow the command whether or not it changed a switch.
    EXPECT_EQ(monitor->Take(), (std::vector<MonitorRequest>{{"SETTINGS", 0, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Items, SettingCommand, ::testing::ValuesIn(kSettingCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SettingCommands : public MainTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, so that nothing it does can overwrite the group placed here.
        MainTest::SetUp();
        PutSettingsGroup();
    }
};

TEST_F(SettingCommands, NoMonitorStillSavesAndShowsS42) {
    // With the explanations off, the S42 of the failed request is the one box left to expect.
    g_Main.settings.Switch[Notifications] = 0;
    std::vector<BoxSeen> boxes = WithBoxes([] { PressSetting(Autospeakerphone); });
    EXPECT_EQ(boxes, std::vector<BoxSeen>{Error(u"S42")});
    // The switches lie at the start of the file, so byte n is switch n. The new value is there
    // although the request failed, which shows that saving does not depend on the monitor.
    EXPECT_EQ(static_cast<BYTE>(ConfigBytes().at(Autospeakerphone)), 1);
}

TEST_F(SettingCommands, ASavedFileHoldsRestoreDefaultsAsZeroWhateverWasLoaded) {
    auto monitor = StartMonitor();
    g_Main.settings.Switch[Notifications] = 0;
    // A value that is neither 0 nor 1 shows that the saved 0 was put there by the save and is not
    // the loaded byte carried through.
    g_Main.settings.Switch[RestoreDefaults] = 0xF2;  // as a file of any bytes left it
    g_Main.settings.Switch[RingTone] = 0;
    WithBoxes([] { PressSetting(RingTone); });
    EXPECT_EQ(ConfigBytes().at(RestoreDefaults), 0);
    EXPECT_EQ(ConfigBytes().at(RingTone), 1);  // the command itself was saved
}

TEST_F(SettingCommands, MonitorNoticeDuringTheRequestReloadsTheMenu) {
    auto monitor = StartMonitor();
    // The notice arrives while the SETTINGS request is still waiting for its answer, so the reload
    // has to work inside the press.
    monitor->notifyBeforeAnswer = true;
    // The monitor has written a new document with a title the old one did not have.
    ShellDocument written{};
    // Memory holds 3 groups from PutSettingsGroup, so a count of 4 and the letter H can only come
    // from the file.
    written.groupCount = 4;
    written.groups[3].title[0] = u'H';
    WriteHostFile(std::u16string(INSTALL_FOLDER) + u"\\shell.dat",
                  std::string(reinterpret_cast<const char*>(&written), sizeof(written)));
    g_Main.settings.Switch[Notifications] = 0;

    std::vector<BoxSeen> boxes = WithBoxes([] { PressSetting(RingTone); });

    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(g_Main.shell.groupCount, 4);
    EXPECT_EQ(g_Main.shell.groups[3].title[0], u'H');
    EXPECT_EQ(TakeGridRefreshes(), std::vector<WPARAM>{SHELL_REFRESH_IN_PLACE});
    EXPECT_FALSE(ce::GetCursorState().visible);
}

TEST_F(SettingCommands, FailedAcknowledgeShowsS42AndHidesTheWaitCursor) {
    auto monitor = StartMonitor();
    // The monitor receives the request but answers 0, which counts as a failure just as a missing
    // monitor does.
    monitor->settingsAnswer = 0;
    g_Main.settings.Switch[Notifications] = 0;
    std::vector<BoxSeen> boxes = WithBoxes([] { PressSetting(RingTone); });
    EXPECT_EQ(boxes, std::vector<BoxSeen>{Error(u"S42")});
    EXPECT_FALSE(ce::GetCursorState().visible);
}

TEST_F(SettingCommands, RestoreDefaultsYesWritesTheFirstStartFileAndRegistry) {
    auto monitor = StartMonitor();
    // Each switch starts at 1, so those that are off by default have to change. Notifications is
    // on as well, hence S66 before the question S35.
    for (BYTE& b : g_Main.settings.Switch) b = 1;
    // Two texts are filled in because the defaults must clear them too; the comparison with a
    // fresh record would show one that stayed.
    SetSettingText(&g_Main.settings, Autosms, u"busy");
    SetSettingText(&g_Main.settings, VoiceCommandProgram, u"\\voice.exe");
    DWORD on = 1;
    RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"Animations", REG_DWORD, &on, 4);
    RegWriteValue(HKEY_LOCAL_MACHINE, TODAY_ITEM_KEY, u"Enabled", REG_DWORD, &on, 4);

    std::vector<BoxSeen> boxes = WithBoxes([] { PressSetting(RestoreDefaults); }, {IDYES});

    EXPECT_EQ(boxes, (std::vector<BoxSeen>{Info(u"Info", u"S66"), Question(u"Confirm", u"S35")}));
    SettingsRecord firstStart{};
    ResetToDefaults(&firstStart);
    EXPECT_TRUE(ConfigBytes() == RecordBytes(firstStart)) << DescribeSwitches(ConfigBytes());
    // TodayItem is on by default and Animations is off, so after the reset the registry reads 1
    // and 0, though both values were 1 before.
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, TODAY_ITEM_KEY, u"Enabled"), 1u);
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"Animations"), 0u);
    EXPECT_EQ(RegText(HKEY_LOCAL_MACHINE, VOICE_COMMAND_KEY, u"Path"), u"");
    // TodaySoftKey was on and is off by default, so the reset also hands the key back to Contacts.
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, TODAY_KEYS_113, u""), u"Contacts");
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, TODAY_KEYS_113, u"Open"), u":MSCONTACTS");
    EXPECT_EQ(monitor->Take(), (std::vector<MonitorRequest>{{"SETTINGS", 0, 0}}));
}

TEST_F(SettingCommands, AnimationsMirrorsToTheRegistry) {
    g_Main.settings.Switch[Notifications] = 0;
    // No monitor runs here, so the press also brings up S42; the boxes are dropped because only
    // the registry matters. The switch goes from 0 to 1 and, with the second press, back to 0.
    WithBoxes([] { PressSetting(Animations); });
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"Animations"), 1u);
    WithBoxes([] { PressSetting(Animations); });
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"Animations"), 0u);
}

TEST_F(SettingCommands, TodayItemOnAPocketPCMirrorsToTheTodayItemKey) {
    g_Main.settings.Switch[Notifications] = 0;
    // TodayItem starts on, so the first press writes 0 and the second 1, the reverse of the
    // Animations test.
    WithBoxes([] { PressSetting(TodayItem); });
    EXPECT_EQ(g_Main.settings.Switch[TodayItem], 0);
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, TODAY_ITEM_KEY, u"Enabled"), 0u);
    WithBoxes([] { PressSetting(TodayItem); });
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, TODAY_ITEM_KEY, u"Enabled"), 1u);
}

TEST_F(SettingCommands, TodaySoftKeyAssignsAndRestoresKey113) {
    g_Main.settings.Switch[Notifications] = 0;
    WithBoxes([] { PressSetting(TodaySoftKey); });
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, TODAY_KEYS_113, u""), u"Sonvane");
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, TODAY_KEYS_113, u"Open"),
              u"\\Program Files\\Sonvane\\main.exe");
    // The second press does not delete the assignment but writes the Contacts entry again.
    WithBoxes([] { PressSetting(TodaySoftKey); });
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, TODAY_KEYS_113, u""), u"Contacts");
}

class SmartphoneSettings : public MainTest {
  protected:
    // The profile goes to the base constructor, so the device is already a smartphone when the
    // set-up runs.
    SmartphoneSettings() : MainTest("smartphone") {}
    void SetUp() override {
        MainTest::SetUp();
        PutSettingsGroup();
    }
};

TEST_F(SmartphoneSettings, TodayItemIsRefusedOffAPocketPC) {
    g_Main.settings.Switch[TodayItem] = 0;
    g_Main.settings.Switch[Notifications] = 0;
    std::vector<BoxSeen> boxes = WithBoxes([] { PressSetting(TodayItem); });
    // S34 refuses the switch. S42 follows because the request is sent after a refusal too and no
    // monitor answers it.
    EXPECT_EQ(boxes, (std::vector<BoxSeen>{Info(u"Info", u"S34"), Error(u"S42")}));
    EXPECT_EQ(g_Main.settings.Switch[TodayItem], 0);
    // No value at all is expected, not a 0: a refused switch must leave the registry untouched.
    EXPECT_EQ(RegDword(HKEY_LOCAL_MACHINE, TODAY_ITEM_KEY, u"Enabled"), std::nullopt);
}

TEST_F(SmartphoneSettings, TodaySoftKeyUsesTheHomeScreenKey) {
    g_Main.settings.Switch[Notifications] = 0;
    WithBoxes([] { PressSetting(TodaySoftKey); });
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, HOME_KEYS_113, u""), u"Sonvane");
    // The assignment must go to the home screen key alone; the Pocket PC key stays absent.
    EXPECT_EQ(RegText(HKEY_CURRENT_USER, TODAY_KEYS_113, u""), std::nullopt);
}

}  // namespace
