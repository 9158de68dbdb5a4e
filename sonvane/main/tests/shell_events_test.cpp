// OnShellEvent: the group check of each group kind, the stereo and mono switch against the
// stand-in monitor, the monitor's refresh notice, focus changes and indexes outside the document.
#include "main_fixture.h"
#include "radio_control.h"

#include "command_dispatch.h"
#include "shell_events.h"

#include <ce/bluetooth.h>
#include <ce/threads.h>

#include <cstring>
#include <filesystem>

using namespace maintest;

namespace {

void SetTitle(WCHAR (&field)[SHELL_TITLE_CHARS], const std::u16string& text) {
    // Only the characters are copied below, so this fill supplies the closing zero and removes the
    // rest of an older title. The text must be at most SHELL_TITLE_CHARS - 1 characters long to
    // leave room for that zero.
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, text.data(), text.size() * sizeof(WCHAR));
}

// Sends the index as the grid library would and returns the answer: 1 lets the group open, 0 keeps
// it closed.
int OpenGroup(int group) {
    INT index = group;
    return OnShellEvent(CE_OPENGROUP, &index, sizeof(index));
}

// Sends an item press with the execute flag set. The answer is 1 whether the item did something or
// was ignored, so tests judge by boxes, requests and state.
int Execute(int group, int item) {
    ExeciRecord record{ZURO_EXECI_ITEM, group, item};
    return OnShellEvent(CE_EXECI, &record, sizeof(record));
}

// ---- group check ------------------------------------------------------------------------------

struct GroupCase {
    const char* name;
    // Held as a plain number so that the table can also name a kind the program does not know,
    // such as 77.
    DWORD kind;
    DWORD inRange;
    BYTE autoBluetooth;
    // The answer OnShellEvent must give for the group, 1 to open and 0 to refuse.
    int opens;
    std::vector<BoxSeen> expected;
};

void PrintTo(const GroupCase& c, std::ostream* out) {
    *out << c.name;
}

// Range matters to stereo and handsfree groups: out of range they are refused with S43 unless
// AutoBluetooth is on. A menu opens with both values at 0, while kinds 0 and 77 stay shut without
// a box even with both at 1.
const GroupCase kGroupCases[] = {
    {"Menu", GROUP_MENU, 0, 0, 1, {}},
    {"HandsfreeInRange", GROUP_HANDSFREE, 1, 0, 1, {}},
    {"StereoInRange", GROUP_STEREO, 1, 0, 1, {}},
    {"StereoOutOfRange", GROUP_STEREO, 0, 0, 0, {Info(u"Headset", u"S43")}},
    {"HandsfreeOutOfRange", GROUP_HANDSFREE, 0, 0, 0, {Info(u"Headset", u"S43")}},
    {"StereoOutOfRangeAutoBluetooth", GROUP_STEREO, 0, 1, 1, {}},
    {"HandsfreeOutOfRangeAutoBluetooth", GROUP_HANDSFREE, 0, 1, 1, {}},
    {"DeviceWithoutAudio", 0, 1, 1, 0, {}},
    {"UnknownKind", 77, 1, 1, 0, {}},
    {"NoDeviceAnsweredNo", GROUP_NO_DEVICE, 0, 0, 0, {Question(u"Action Required", u"S44")}},
};

class GroupCheck : public MainTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupCheck, OpensOrRefuses) {
    const GroupCase& c = GetParam();
    ShellGroup& group = g_Main.shell.groups[3];
    group.kind = c.kind;
    group.inRange = c.inRange;
    SetTitle(group.title, u"Headset");
    g_Main.settings.Switch[AutoBluetooth] = c.autoBluetooth;
    // The radio starts off, so the check at the end would notice if opening the group had switched
    // it on.
    ASSERT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_SUCCESS);
    // Neither answer is -1, so a callback that never ran cannot pass for a refusal.
    int opens = -1;
    std::vector<BoxSeen> boxes = WithBoxes([&] { opens = OpenGroup(3); });
    EXPECT_EQ(opens, c.opens);
    EXPECT_EQ(boxes, c.expected);
    // Opening a group never switches the radio, AutoBluetooth or not (the monitor connects the
    // headset when it switches audio); only a Yes to S44 does.
    EXPECT_EQ(RadioControl::Mode(), static_cast<DWORD>(BTH_POWER_OFF));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GroupCheck, ::testing::ValuesIn(kGroupCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ShellEvents : public MainTest {};

TEST_F(ShellEvents, TitleWithoutItsZeroIsCutForTheCaption) {
    ShellGroup& group = g_Main.shell.groups[5];
    group.kind = GROUP_STEREO;
    // Every character of the field is filled and no closing zero is left. Out of range, the group
    // shows S43 with this title as caption, which must stop at SHELL_TITLE_CHARS - 1 characters
    // instead of reading on into the next field.
    for (WCHAR& c : group.title) c = u'x';
    std::vector<BoxSeen> boxes = WithBoxes([] { OpenGroup(5); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, std::u16string(SHELL_TITLE_CHARS - 1, u'x'));
}

TEST_F(ShellEvents, NoDeviceAnsweredYesSwitchesBluetoothOnAndOpensItsSettings) {
    // The device has no Bluetooth settings program to start, so S45 follows in both runs.
    RadioControl radio(device_.root());
    g_Main.shell.groups[3].kind = GROUP_NO_DEVICE;
    // The first run expects S44 and S45 and a connectable radio. The second arms the failure, so
    // S30 comes between the two and the radio stays off.
    for (bool fails : {false, true}) {
        // This must come before the failure is armed, since the failure would hit this switch as
        // well.
        ASSERT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_SUCCESS);
        if (fails) radio.FailWith(ERROR_NOT_READY);
        int opens = -1;
        std::vector<BoxSeen> boxes = WithBoxes([&] { opens = OpenGroup(3); }, {IDYES});
        // The group stays closed even after a Yes, and whether or not the radio could be switched.
        EXPECT_EQ(opens, 0);
        std::vector<BoxSeen> expected = {Question(u"Action Required", u"S44")};
        if (fails) expected.push_back(Error(u"S30"));
        expected.push_back(Error(u"S45"));
        EXPECT_EQ(boxes, expected) << fails;
        // Clearing the failure first lets the mode be read normally and keeps the failure out of
        // anything that follows.
        radio.Clear();
        EXPECT_EQ(RadioControl::Mode(), fails ? BTH_POWER_OFF : BTH_CONNECTABLE) << fails;
    }
}

TEST_F(ShellEvents, GroupsOutsideTheDocumentNeverOpen) {
    // SHELL_MAX_GROUPS is the first index past the end, and -1 would slip through a check of the
    // upper bound alone.
    for (int group : {-1, SHELL_MAX_GROUPS, 1000}) {
        EXPECT_EQ(WithBoxes([&] { EXPECT_EQ(OpenGroup(group), 0) << group; }),
                  std::vector<BoxSeen>{});
    }
}

TEST_F(ShellEvents, ShortPayloadsAreIgnored) {
    INT index = 0;
    // Two bytes are too few for an INT, though the pointer is good; the next call claims enough
    // bytes but has no pointer. Both count as a refusal to open.
    EXPECT_EQ(OnShellEvent(CE_OPENGROUP, &index, 2), 0);
    EXPECT_EQ(OnShellEvent(CE_OPENGROUP, nullptr, 4), 0);
    ExeciRecord record{ZURO_EXECI_ITEM, 2, 0};
    // The slot would show S40 if it were run, so the absence of a box proves that a record one
    // byte short was not used.
    g_Main.shell.groups[2].items[0].commandId = ID_SUBITEM_UNSUPPORTED;
    EXPECT_EQ(WithBoxes([&] { OnShellEvent(CE_EXECI, &record, sizeof(record) - 1); }),
              std::vector<BoxSeen>{});
    // A notice without a payload is still answered with 1, but it must not reload the document or
    // refresh the grid.
    EXPECT_EQ(OnShellEvent(SHELL_EVENT_WNDEXTERNAL, nullptr, 0), 1);
    EXPECT_TRUE(TakeGridRefreshes().empty());
}

TEST_F(ShellEvents, ExecutedItemsOutsideTheDocumentAreIgnored) {
    // Every slot of every group says "unsupported", so any read of an item shows a box.
    for (ShellGroup& group : g_Main.shell.groups) {
        for (ShellItem& item : group.items) item.commandId = ID_SUBITEM_UNSUPPORTED;
    }
    // Groups run from 0 to 9 and items from 0 to 18, so 10 and 19 are the first indexes outside.
    const std::pair<int, int> outside[] = {{-1, 0}, {10, 0}, {0, 19}, {0, 26}, {0, -1}};
    for (auto [group, item] : outside) {
        EXPECT_EQ(WithBoxes([&] { EXPECT_EQ(Execute(group, item), 1); }), std::vector<BoxSeen>{})
            << group << "," << item;
    }
    // The last slot of the last group still works, which shows that the bounds are not drawn one
    // too tight.
    EXPECT_EQ(WithBoxes([] { Execute(9, 18); }), std::vector<BoxSeen>{Error(u"S40")});
}

TEST_F(ShellEvents, WithoutAStringsFileBoxesShowEmptyTexts) {
    std::filesystem::remove(Host(std::u16string(INSTALL_FOLDER) + u"\\strings\\strings.en.xml"));
    // The statics are set up again after the file is gone, so that the texts are looked up without
    // it.
    InitMainStatics();
    g_Main.shell.groups[2].items[0].commandId = ID_SUBITEM_UNSUPPORTED;
    ShellGroup& group = g_Main.shell.groups[3];
    group.kind = GROUP_STEREO;
    SetTitle(group.title, u"Headset");
    std::vector<BoxSeen> boxes = WithBoxes([] {
        Execute(2, 0);
        OpenGroup(3);
    });
    // The captions survive because they do not come from the strings file: one is fixed and the
    // other is the group's title. Only the message texts turn empty.
    EXPECT_EQ(boxes, (std::vector<BoxSeen>{{u"Error", u"", MB_OK | MB_ICONHAND},
                                           {u"Headset", u"", MB_OK | MB_ICONINFORMATION}}));
}

TEST_F(ShellEvents, ItemWithoutTheExecuteFlagDoesNothing) {
    g_Main.shell.groups[2].items[0].commandId = ID_SUBITEM_UNSUPPORTED;
    // The first field is 0 instead of ZURO_EXECI_ITEM. The slot itself would show S40, so the
    // missing flag alone keeps it quiet.
    ExeciRecord record{0, 2, 0};
    EXPECT_EQ(WithBoxes([&] { OnShellEvent(CE_EXECI, &record, sizeof(record)); }),
              std::vector<BoxSeen>{});
}

TEST_F(ShellEvents, EmptySlotOfAGroupDoesNothing) {
    EXPECT_EQ(WithBoxes([] { Execute(2, 7); }), std::vector<BoxSeen>{});
}

TEST_F(ShellEvents, MonitorNoticeWithOneReloadsTheDocumentInPlace) {
    ShellDocument written{};
    written.groupCount = 5;
    WriteHostFile(std::u16string(INSTALL_FOLDER) + u"\\shell.dat",
                  std::string(reinterpret_cast<const char*>(&written), sizeof(written)));
    // Memory says 9 and the file says 5, so the count afterwards tells which of the two is in use.
    g_Main.shell.groupCount = 9;
    INT value = 1;
    EXPECT_EQ(OnShellEvent(SHELL_EVENT_WNDEXTERNAL, &value, sizeof(value)), 1);
    EXPECT_EQ(g_Main.shell.groupCount, 5);
    EXPECT_EQ(TakeGridRefreshes(), std::vector<WPARAM>{SHELL_REFRESH_IN_PLACE});
}

TEST_F(ShellEvents, MonitorNoticeWithZeroOnlyLogs) {
    g_Main.shell.groupCount = 9;
    INT value = 0;
    EXPECT_EQ(OnShellEvent(SHELL_EVENT_WNDEXTERNAL, &value, sizeof(value)), 1);
    EXPECT_EQ(g_Main.shell.groupCount, 9);
    EXPECT_TRUE(TakeGridRefreshes().empty());
}

TEST_F(ShellEvents, ReloadOfAWrongSizedFileShowsAnEmptyMenuAndRewritesIt) {
    const std::u16string path = std::u16string(INSTALL_FOLDER) + u"\\shell.dat";
    for (size_t size : {SHELL_DOCUMENT_SIZE - 1, SHELL_DOCUMENT_SIZE + 1}) {
        // The file is one byte short, then one byte long, and filled with sevens. If part of it
        // were taken over, the group count would not be 0.
        WriteHostFile(path, std::string(size, '\x07'));
        g_Main.shell.groupCount = 9;
        INT value = 1;
        OnShellEvent(SHELL_EVENT_WNDEXTERNAL, &value, sizeof(value));
        EXPECT_EQ(g_Main.shell.groupCount, 0) << size;
        EXPECT_TRUE(ReadHostFile(path) == std::string(SHELL_DOCUMENT_SIZE, '\0')) << size;
    }
}

TEST_F(ShellEvents, FocusGainAsksTheMonitorToRebuildOnceStartedAndFocusSetsPriority) {
    auto monitor = StartMonitor();
    // Until the program is marked active, gaining focus raises the priority but sends the monitor
    // nothing.
    g_Main.appActive = false;
    EXPECT_EQ(OnShellEvent(CE_SETFOCUS, nullptr, 0), 1);
    EXPECT_TRUE(monitor->Take().empty());
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);

    // Losing focus drops the thread to idle priority, so the normal priority checked at the end
    // must come from the second focus gain.
    EXPECT_EQ(OnShellEvent(CE_KILLFOCUS, nullptr, 0), 1);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_IDLE);

    g_Main.appActive = true;
    monitor->settingsAnswer = 0;  // the answer is ignored
    EXPECT_EQ(WithBoxes([] { OnShellEvent(CE_SETFOCUS, nullptr, 0); }), std::vector<BoxSeen>{});
    EXPECT_EQ(monitor->Take(), (std::vector<MonitorRequest>{{"SETTINGS", 0, 0}}));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

TEST_F(ShellEvents, OtherEventsLetTheLibraryGoOn) {
    INT selection = 4;
    // The list ends with 99, a code with no name here, to show that unknown events are answered
    // with 1 too.
    for (int code : {CE_CREATE, CE_CREATED, CE_LEFTKEY, CE_RIGHTKEY, CE_SELCHANGING, CE_SELCHANGED,
                     CE_GROUPOPENED, 99}) {
        EXPECT_EQ(OnShellEvent(code, &selection, sizeof(selection)), 1) << code;
    }
}

// ---- stereo and mono switch -------------------------------------------------------------------

class AudioSwitch : public MainTest {
  protected:
    void SetUp() override {
        MainTest::SetUp();
        // A headset in range at group 3, with mono in item 0 and stereo in item 1. The tests below
        // find these numbers again in the requests they expect.
        ShellGroup& group = g_Main.shell.groups[3];
        group.kind = GROUP_STEREO;
        group.inRange = 1;
        SetTitle(group.title, u"Headset");
        SetTitle(group.items[0].title, u"Handsfree");
        group.items[0].commandId = ID_SUBITEM_TOGGLE_MONO;
        group.items[0].serviceState = SERVICE_IDLE;
        SetTitle(group.items[1].title, u"Stereo");
        group.items[1].commandId = ID_SUBITEM_TOGGLE_A2DP;
        group.items[1].serviceState = SERVICE_ACTIVE;
        group.itemCount = 2;
    }
};

TEST_F(AudioSwitch, StereoOnIsSwitchedOff) {
    auto monitor = StartMonitor();
    // The monitor says stereo is on, so the press must ask for 0. The last number packs the group
    // into the low word and the item into the high one: group 3, item 1 gives 3 + 65536 = 65539.
    monitor->getAnswer = 1;
    EXPECT_EQ(WithBoxes([] { Execute(3, 1); }), std::vector<BoxSeen>{});
    EXPECT_EQ(monitor->Take(),
              (std::vector<MonitorRequest>{{"A2DP.GET", 0, 0}, {"A2DP.SET", 0, 3 | (1 << 16)}}));
    EXPECT_FALSE(g_Main.stereoState);
    EXPECT_FALSE(ce::GetCursorState().visible);
}

TEST_F(AudioSwitch, MonoOffIsSwitchedOnWithGroupAndItemInLParam) {
    auto monitor = StartMonitor();
    // Mono is off, so the press asks for 1. Item 0 adds nothing to the high word, which leaves a
    // plain 3.
    monitor->getAnswer = 0;
    EXPECT_EQ(WithBoxes([] { Execute(3, 0); }), std::vector<BoxSeen>{});
    EXPECT_EQ(monitor->Take(),
              (std::vector<MonitorRequest>{{"MONO.GET", 0, 0}, {"MONO.SET", 1, 3}}));
    EXPECT_TRUE(g_Main.monoState);
}

TEST_F(AudioSwitch, AnswerOtherThanOneCountsAsOff) {
    auto monitor = StartMonitor();
    // Only 1 means on. With 7 the service counts as off, so the second request asks for 1.
    monitor->getAnswer = 7;
    WithBoxes([] { Execute(3, 1); });
    EXPECT_EQ(monitor->Take().at(1), (MonitorRequest{"A2DP.SET", 1, 3 | (1 << 16)}));
}

TEST_F(AudioSwitch, DisabledServiceIsNeverSent) {
    auto monitor = StartMonitor();
    g_Main.shell.groups[3].items[1].serviceState = SERVICE_DISABLED;
    EXPECT_EQ(WithBoxes([] { Execute(3, 1); }), std::vector<BoxSeen>{Info(u"Stereo", u"S41")});
    // The current state is still asked for, but no set request follows; S41 carries the item's
    // title as caption.
    EXPECT_EQ(monitor->Take(), (std::vector<MonitorRequest>{{"A2DP.GET", 0, 0}}));
}

TEST_F(AudioSwitch, FailedSetShowsS42AndHidesTheWaitCursor) {
    auto monitor = StartMonitor();
    monitor->setAnswer = 0;
    EXPECT_EQ(WithBoxes([] { Execute(3, 0); }), std::vector<BoxSeen>{Error(u"S42")});
    // Two requests show that the set did reach the monitor, so S42 comes from its answer of 0 and
    // not from a lost request.
    EXPECT_EQ(monitor->Take().size(), 2u);
    EXPECT_FALSE(ce::GetCursorState().visible);
}

TEST_F(AudioSwitch, NoMonitorMeansOffAndAFailedSet) {
    EXPECT_EQ(WithBoxes([] { Execute(3, 1); }), std::vector<BoxSeen>{Error(u"S42")});
    EXPECT_TRUE(g_Main.stereoState);  // read as off, switched to on, never acknowledged
}

TEST_F(AudioSwitch, RefreshNoticeDuringTheSetReloadsTheDocument) {
    auto monitor = StartMonitor();
    monitor->notifyBeforeAnswer = true;
    ShellDocument written{};
    written.groupCount = 4;
    // The set-up leaves this state alone, so the 1 read back below comes from the file the monitor
    // announced during the set request.
    written.groups[3].items[1].state = 1;
    WriteHostFile(std::u16string(INSTALL_FOLDER) + u"\\shell.dat",
                  std::string(reinterpret_cast<const char*>(&written), sizeof(written)));
    EXPECT_EQ(WithBoxes([] { Execute(3, 1); }), std::vector<BoxSeen>{});
    EXPECT_EQ(g_Main.shell.groups[3].items[1].state, 1);
    EXPECT_EQ(TakeGridRefreshes(), std::vector<WPARAM>{SHELL_REFRESH_IN_PLACE});
}

// ---- the other item commands --------------------------------------------------------------------

TEST_F(ShellEvents, UnsupportedServiceShowsS40) {
    g_Main.shell.groups[4].items[2].commandId = ID_SUBITEM_UNSUPPORTED;
    EXPECT_EQ(WithBoxes([] { Execute(4, 2); }), std::vector<BoxSeen>{Error(u"S40")});
}

}  // namespace
