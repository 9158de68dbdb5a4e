// The menu document built from a table of paired-device registries, compared byte for byte
// (in memory and as "shell.dat"), the refresh's order of work and its notices, and registries
// that lie about their devices.
#include "monitor_fixture.h"

#include "menu_builder.h"
#include "monitor_state.h"
#include "paired_devices.h"

#include <ce/handheld.h>
#include <ce/registry.h>
#include <ce/wstring.h>

#include <functional>

using namespace monitortest;

namespace {

// ---- the expected document ----------------------------------------------------------------------

struct Item {
    // The text as it should appear in the document, already cut where the row tests long names.
    std::u16string title;
    BYTE icon;
    // The on/off mark shown to the user, kept apart from serviceState: an unsupported service has
    // state 1 and yet is SERVICE_IDLE.
    BYTE state;
    DWORD commandId;
    DWORD serviceState;
};

struct DeviceGroup {
    std::u16string title;
    std::u16string address;
    // GROUP_STEREO when the device has an audio sink, otherwise GROUP_HANDSFREE when it has
    // hands-free, otherwise 0.
    DWORD kind;
    BYTE icon;
    // 0 in the rows below, since devices paired only in the registry cannot be reached.
    DWORD inRange;
    std::vector<Item> items;
};

// Taking the array by reference makes the compiler reject a field of any length other than
// SHELL_TITLE_CHARS.
void SetText(WCHAR (&field)[SHELL_TITLE_CHARS], const std::u16string& text) {
    SetShellTitle(field, text.c_str());
}

// Appends at the document's own counts, so the document must start zeroed. Nothing here checks the
// limits: callers stay within ten groups and nineteen items, which the largest rows fill exactly
// (3 fixed groups + 7 devices, and 19 services).
void AddGroup(ShellDocument& document, const std::u16string& title, BYTE icon, DWORD kind,
              const std::vector<Item>& items, const std::u16string& address = u"",
              DWORD inRange = 0) {
    ShellGroup& group = document.groups[document.groupCount++];
    SetText(group.title, title);
    group.icon = icon;
    group.kind = kind;
    group.inRange = inRange;
    SetShellAddress(group.address, address.c_str());
    for (const Item& item : items) {
        ShellItem& out = group.items[group.itemCount++];
        SetText(out.title, item.title);
        out.icon = item.icon;
        out.state = item.state;
        out.commandId = item.commandId;
        out.serviceState = item.serviceState;
    }
}

// The three fixed groups for these settings, then the device groups (or the placeholder when
// there are none).
ShellDocument ExpectedDocument(const SettingsRecord& settings,
                               const std::vector<DeviceGroup>& devices) {
    // Zeroed first, because the comparison covers unused groups and items as well as the filled
    // ones.
    ShellDocument document{};
    AddGroup(document, KeyNamedText(u"S01"), 0, GROUP_MENU,
             {{KeyNamedText(u"S02"), 12, 1, 66, 0},
              {KeyNamedText(u"S03"), 12, 0, 67, 0},
              {KeyNamedText(u"S04"), 4, 1, 68, 0}});
    std::vector<Item> settingItems;
    // One key for each switch, in the order of Switch. The loop below indexes this list up to
    // SETTINGS_COUNT, so a new switch needs a key here too.
    const char16_t* keys[] = {u"S06", u"S07", u"S08", u"S09", u"S10", u"S11", u"S12",
                              u"S13", u"S14", u"S15", u"S16", u"S17", u"S18", u"S19"};
    // Picture and command number both run along with the switch: switch 0 has text S06, picture 13
    // and command 74, switch 13 has S19, picture 26 and command 87.
    for (int n = 0; n < SETTINGS_COUNT; ++n) {
        settingItems.push_back({KeyNamedText(keys[n]), static_cast<BYTE>(13 + n),
                                settings.Switch[n], static_cast<DWORD>(74 + n), 0});
    }
    AddGroup(document, KeyNamedText(u"S05"), 10, GROUP_MENU, settingItems);
    AddGroup(document, KeyNamedText(u"S20"), 11, GROUP_MENU,
             {{KeyNamedText(u"S21"), 27, 0, 94, 0}, {KeyNamedText(u"S22"), 28, 1, 95, 0}});
    for (const DeviceGroup& device : devices) {
        AddGroup(document, device.title, device.icon, device.kind, device.items, device.address,
                 device.inRange);
    }
    // A document therefore has at least four groups; with no device, index 3 is the placeholder,
    // which has no items.
    if (devices.empty()) AddGroup(document, KeyNamedText(u"S36"), 30, GROUP_NO_DEVICE, {});
    return document;
}

// The record is zeroed before the defaults are filled in, because one test compares it with the
// settings file byte by byte.
SettingsRecord Defaults() {
    SettingsRecord record{};
    ResetToDefaults(&record);
    return record;
}

// Items of the services as the menu shows them.
Item Mono(const std::u16string& title, BYTE monoStatus = 0) {
    // An enabled hands-free service has picture 8 and follows the mono flag twice: as the item's
    // state and as its service state.
    return {title, 8, monoStatus, ID_SUBITEM_TOGGLE_MONO,
            monoStatus ? SERVICE_ACTIVE : SERVICE_IDLE};
}
Item Stereo(const std::u16string& title, BYTE stereoStatus = 0) {
    return {title, 6, stereoStatus, ID_SUBITEM_TOGGLE_A2DP,
            stereoStatus ? SERVICE_ACTIVE : SERVICE_IDLE};
}
// A disabled service keeps its command but has its own picture, 9 instead of 8 (7 instead of 6 for
// stereo), and state 0 whatever the status flag says.
Item MonoDisabled(const std::u16string& title) {
    return {title, 9, 0, ID_SUBITEM_TOGGLE_MONO, SERVICE_DISABLED};
}
Item StereoDisabled(const std::u16string& title) {
    return {title, 7, 0, ID_SUBITEM_TOGGLE_A2DP, SERVICE_DISABLED};
}
Item Unsupported(const std::u16string& title) {
    return {title, 4, 1, ID_SUBITEM_UNSUPPORTED, SERVICE_IDLE};
}

constexpr char16_t kHeadset[] = u"00A0C61E2F3B";

// Adds the number without padding, so callers choose the prefix that keeps addresses at twelve
// digits.
std::u16string Numbered(const char16_t* prefix, int n) {
    return prefix + ce::FromUtf8(std::to_string(n));
}

// ---- the table of registries --------------------------------------------------------------------

struct RegistryCase {
    const char* name;
    // Stored as a function because the table is built when the tests are registered, before a
    // fixture exists; the test calls it once its own set-up is done.
    std::function<void()> pair;  // writes the paired-device registry
    BYTE stereoStatus;
    BYTE monoStatus;
    SettingsRecord settings;
    // Device groups only; an empty list stands for the placeholder group.
    std::vector<DeviceGroup> expected;
};

void PrintTo(const RegistryCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<RegistryCase> RegistryCases() {
    std::vector<RegistryCase> cases;
    cases.push_back({"NoPairedDevice", [] {}, 0, 0, Defaults(), {}});
    // The stack has no device in range here, so every group shows the out-of-range picture.
    cases.push_back({"HeadsetWithBothServices",
                     [] {
                         // Hands-free is listed first, yet the audio sink decides the group's kind
                         // and picture. Only the stereo flag is on, so only the second item shows
                         // state 1.
                         PairDevice(kHeadset, u"Stereo Headset", COD_HEADSET,
                                    {{HANDSFREE_ID, u"Handsfree"}, {AUDIO_SINK_ID, u"Stereo"}});
                     },
                     1,
                     0,
                     Defaults(),
                     {{u"Stereo Headset",
                       kHeadset,
                       GROUP_STEREO,
                       7,
                       0,
                       {Mono(u"Handsfree", 0), Stereo(u"Stereo", 1)}}}});
    cases.push_back(
        {"HandsfreeOnly",
         [] {
             PairDevice(kHeadset, u"Car Kit", COD_HEADSET, {{HANDSFREE_ID, u"Handsfree"}});
         },
         0,
         1,
         Defaults(),
         {{u"Car Kit", kHeadset, GROUP_HANDSFREE, 9, 0, {Mono(u"Handsfree", 1)}}}});
    cases.push_back({"NeitherService",
                     [] {
                         // HEADSET_ID is neither of the two services the menu can switch, so the
                         // device is still listed but with kind 0, picture 0 and an unsupported
                         // item.
                         PairDevice(kHeadset, u"Speaker", COD_HEADSET, {{HEADSET_ID, u"Headset"}});
                     },
                     0,
                     0,
                     Defaults(),
                     {{u"Speaker", kHeadset, 0, 0, 0, {Unsupported(u"Headset")}}}});
    cases.push_back(
        {"PhoneListedFirstEndsTheWalk",
         [] {
             // A device that is not audio stops the walk instead of being skipped, so the headset
             // behind it never reaches the menu and the placeholder is expected.
             PairDevice(u"000D3A112233", u"Phone", COD_PHONE, {});
             PairDevice(kHeadset, u"Stereo Headset", COD_HEADSET, {{AUDIO_SINK_ID, u"Stereo"}});
         },
         0,
         0,
         Defaults(),
         {}});
    cases.push_back(
        {"LowerCaseServiceKeys",
         [] {
             // Same identifiers as HANDSFREE_ID and AUDIO_SINK_ID in lower case: the match must
             // ignore case.
             PairDevice(kHeadset, u"Headset", COD_HEADSET,
                        {{u"0000111e-0000-1000-8000-00805f9b34fb", u"Handsfree"},
                         {u"0000110b-0000-1000-8000-00805f9b34fb", u"Stereo"}});
         },
         0,
         0,
         Defaults(),
         {{u"Headset", kHeadset, GROUP_STEREO, 7, 0, {Mono(u"Handsfree"), Stereo(u"Stereo")}}}});
    cases.push_back({"DisabledServices",
                     [] {
                         // The trailing 0 marks each service as disabled. Both status flags are 1
                         // in this row, which shows that being disabled wins over them, while the
                         // group's kind still comes from the audio sink.
                         PairDevice(
                             kHeadset, u"Headset", COD_HEADSET,
                             {{HANDSFREE_ID, u"Handsfree", 0}, {AUDIO_SINK_ID, u"Stereo", 0}});
                     },
                     1,
                     1,
                     Defaults(),
                     {{u"Headset",
                       kHeadset,
                       GROUP_STEREO,
                       7,
                       0,
                       {MonoDisabled(u"Handsfree"), StereoDisabled(u"Stereo")}}}});
    {
        // Twelve headsets: the table holds ten, the document seven.
        std::vector<DeviceGroup> groups;
        // Seven is what remains of the document's ten groups after the three fixed ones.
        for (int i = 0; i < 7; ++i) {
            groups.push_back({Numbered(u"Headset ", i),
                              Numbered(u"00A0C61E2F0", i),
                              GROUP_STEREO,
                              7,
                              0,
                              {Stereo(u"Stereo")}});
        }
        cases.push_back({"MoreThanSevenDevices",
                         [] {
                             for (int i = 0; i < 12; ++i) {
                                 // The shorter number gets the prefix with an extra 0: device 7
                                 // becomes 00A0C61E2F07 and device 11 becomes 00A0C61E2F11, so
                                 // text order and pairing order agree.
                                 PairDevice(Numbered(i < 10 ? u"00A0C61E2F0" : u"00A0C61E2F", i),
                                            Numbered(u"Headset ", i), COD_HEADSET,
                                            {{AUDIO_SINK_ID, u"Stereo"}});
                             }
                         },
                         0, 0, Defaults(), groups});
    }
    {
        // 25 services: the table holds 20, the group 19.
        std::vector<Item> items;
        for (int i = 0; i < 19; ++i) items.push_back(Unsupported(Numbered(u"Service ", i)));
        cases.push_back({"MoreThanNineteenServices",
                         [] {
                             std::vector<PairedService> services;
                             for (int i = 0; i < 25; ++i) {
                                 // Counting from 10 keeps the number at two digits, 0000AA10 to
                                 // 0000AA34, so the keys have equal length and sort in the order
                                 // of the services.
                                 services.push_back(
                                     {Numbered(u"0000AA", 10 + i) + u"-0000-1000-8000-00805F9B34FB",
                                      Numbered(u"Service ", i)});
                             }
                             PairDevice(kHeadset, u"Busy Device", COD_HEADSET, services);
                         },
                         0,
                         0,
                         Defaults(),
                         {{u"Busy Device", kHeadset, 0, 0, 0, items}}});
    }
    cases.push_back({"LongNamesAreCutTo25",
                     [] {
                         PairDevice(kHeadset, std::u16string(60, u'N'), COD_HEADSET,
                                    {{AUDIO_SINK_ID, std::u16string(30, u'S')}});
                     },
                     0,
                     0,
                     Defaults(),
                     {{std::u16string(25, u'N'),
                       kHeadset,
                       GROUP_STEREO,
                       7,
                       0,
                       {Stereo(std::u16string(25, u'S'))}}}});
    // A name of 200 characters does not fit the 400 bytes read (its zero makes 402), so the
    // device has no name; 199 characters fit.
    cases.push_back({"NamesOf199And200Characters",
                     [] {
                         // The two names sit on either side of the limit: the device's is dropped
                         // whole, while the service's is read and then cut to 25 for its title.
                         // Losing its name does not remove the device.
                         PairDevice(kHeadset, std::u16string(200, u'N'), COD_HEADSET,
                                    {{AUDIO_SINK_ID, std::u16string(199, u'S')}});
                     },
                     0,
                     0,
                     Defaults(),
                     {{u"", kHeadset, GROUP_STEREO, 7, 0, {Stereo(std::u16string(25, u'S'))}}}});
    {
        // The changed switches can reach the document only through the saved settings, which the
        // test writes before it refreshes.
        SettingsRecord settings = Defaults();
        settings.Switch[Autospeakerphone] = 1;
        settings.Switch[RingTone] = 0;
        cases.push_back({"SettingsShowAsItemStates", [] {}, 0, 0, settings, {}});
    }
    // A device with no services is still listed, as a group without items.
    cases.push_back({"DeviceWithoutServicesKey",
                     [] { PairDevice(kHeadset, u"Bare", COD_HEADSET, {}); },
                     0,
                     0,
                     Defaults(),
                     {{u"Bare", kHeadset, 0, 0, 0, {}}}});
    return cases;
}

class MenuFromRegistry : public MonitorTest, public ::testing::WithParamInterface<RegistryCase> {};

TEST_P(MenuFromRegistry, DocumentInMemoryAndOnDiskIsExact) {
    const RegistryCase& c = GetParam();
    // Registry, settings and status flags must all be in place before RefreshContent, which reads
    // them to build the document.
    c.pair();
    WriteSettings(c.settings);
    A2DP_Status = c.stereoStatus;
    MONO_Status = c.monoStatus;

    RefreshContent();

    const ShellDocument expected = ExpectedDocument(c.settings, c.expected);
    {
        RefreshLockGuard guard;
        // Compared inside EXPECT_TRUE so that a failure prints the described difference rather
        // than two whole documents.
        EXPECT_TRUE(DocumentBytes(expected) == DocumentBytes(g_Shell))
            << DescribeDifference(expected, g_Shell);
    }
    // The file is the document's bytes and nothing else, with no header or trailer.
    EXPECT_TRUE(ShellFileBytes() == DocumentBytes(expected));
}

INSTANTIATE_TEST_SUITE_P(Registries, MenuFromRegistry, ::testing::ValuesIn(RegistryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the refresh --------------------------------------------------------------------------------

TEST_F(MonitorTest, RefreshLogsItsStepsAndNotifiesTheGridAndTheTodayItem) {
    PairDevice(kHeadset, u"Stereo Headset", COD_HEADSET, {{AUDIO_SINK_ID, u"Stereo"}});
    StandInGrid grid;
    StandInGrid today(TPLUGIN_WND_CLASS);
    g_Monitor.todayWindow = today.window();
    // Empties the log so that its first line is the refresh's own.
    TakeLog();

    RefreshContent();

    EXPECT_EQ(grid.TakeNotices(), (std::vector<WPARAM>{1}));
    EXPECT_EQ(today.TakeNotices(), (std::vector<WPARAM>{1}));
    const std::vector<std::string> log = TakeLog();
    const std::vector<std::string> expectedStart = {
        "--- RefreshContent ----------------", "+Loading settings", "+Creating SHELL structure"};
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3), expectedStart);
    // The rest of this line is an address that changes from run to run, so only the first 15
    // characters are compared.
    EXPECT_EQ(log[3].substr(0, 15), "\tCO_AddItems(0x") << log[3];
    // 2360324 is the class 0x240404 in decimal, and 1168 is ERROR_NOT_FOUND. The document is saved
    // before the clients are told, so a client that reacts to the notice finds the new file.
    const std::vector<std::string> expectedEnd = {
        "\tCO_AddItems: BTRRParse found 1 Audio BT Devices",
        "CO_HeadsetInRange(00A0C61E2F3B) call.",
        // Paired in the registry only: the stack does not know the device.
        "RES: BthReadRSSI, ret=1168, Signal=0",
        "\tLST BTDevice[0]: Stereo Headset 00A0C61E2F3B 2360324",
        "\tLST Service[0]: Stereo {0000110B-0000-1000-8000-00805F9B34FB} Flag1:3",
        "+Saving g_Shell structure",
        "+Informing client to refresh, if ready",
    };
    ASSERT_GE(log.size(), expectedEnd.size());
    // Matched from the end of the log, which leaves room for lines between the address line and
    // these.
    EXPECT_EQ(std::vector<std::string>(log.end() - expectedEnd.size(), log.end()), expectedEnd);
}

TEST_F(MonitorTest, RefreshKeepsItsTickCountAndWritesMissingSettings) {
    // With a fixed tick source the stored refresh time can be compared exactly.
    ce::SetTickSource(FakeTicks);
    g_FakeTickCount = 123456;
    RefreshContent();
    EXPECT_EQ(g_Monitor.lastRefreshTime.load(), 123456u);
    // No "config.dat": the defaults are loaded and written back.
    const std::string config = ReadHostFile(std::u16string(INSTALL_FOLDER) + u"\\config.dat");
    const SettingsRecord defaults = Defaults();
    // The settings file is the raw record, so it must match the structure in size and in every
    // byte.
    EXPECT_TRUE(config == std::string(reinterpret_cast<const char*>(&defaults), sizeof(defaults)));
    EXPECT_EQ(CurrentSettings().Switch[Notifications], 1);
}

TEST_F(MonitorTest, WithoutMainTheRefreshStillSavesTheDocument) {
    // No grid or Today window exists in this test, so saving must not depend on anyone receiving
    // the notice.
    RefreshContent();
    EXPECT_EQ(ShellFileBytes().size(), SHELL_DOCUMENT_SIZE);
}

// ---- registries that lie ------------------------------------------------------------------------

TEST_F(MonitorTest, ClassStoredAsTextEndsTheWalk) {
    PairDevice(kHeadset, u"First", COD_HEADSET, {{AUDIO_SINK_ID, u"Stereo"}});
    // The digits are the decimal form of a valid headset class, so the stored type is the only
    // thing wrong with this device.
    const std::u16string text = u"2360324";
    WriteDeviceValue(u"00A0C61E2F3C", u"name", REG_SZ, u"Liar", 10);
    WriteDeviceValue(u"00A0C61E2F3C", u"class", REG_SZ, text.c_str(),
                     static_cast<DWORD>((text.size() + 1) * 2));
    // A valid device placed behind the bad one: it would appear if the walk skipped the bad entry
    // instead of ending.
    PairDevice(u"00A0C61E2F3D", u"Never Read", COD_HEADSET, {{AUDIO_SINK_ID, u"Stereo"}});
    RefreshContent();
    RefreshLockGuard guard;
    EXPECT_EQ(g_Devices.count, 1u);
    EXPECT_EQ(g_Shell.groupCount, 4);
    EXPECT_EQ(std::u16string(g_Shell.groups[3].title), u"First");
}

TEST_F(MonitorTest, ClassOfTheWrongSizeEndsTheWalk) {
    // Read as a number these two bytes would be 0x0404, an audio class, so the device has to be
    // refused for its size alone.
    const BYTE shortClass[2] = {0x04, 0x04};
    WriteDeviceValue(kHeadset, u"class", REG_DWORD, shortClass, sizeof(shortClass));
    RefreshContent();
    RefreshLockGuard guard;
    EXPECT_EQ(g_Devices.count, 0u);
    EXPECT_EQ(g_Shell.groups[3].kind, GROUP_NO_DEVICE);
}

TEST_F(MonitorTest, NameOfTenThousandCharactersLeavesTheDeviceUnnamed) {
    PairDevice(kHeadset, std::u16string(10000, u'X'), COD_HEADSET,
               {{AUDIO_SINK_ID, std::u16string(10000, u'Y')}});
    RefreshContent();
    RefreshLockGuard guard;
    ASSERT_EQ(g_Shell.groupCount, 4);
    EXPECT_EQ(g_Shell.groups[3].title[0], 0);
    EXPECT_EQ(g_Shell.groups[3].items[0].title[0], 0);
    // Services are recognised by their key and not by their name, so the item keeps its stereo
    // command without a title.
    EXPECT_EQ(g_Shell.groups[3].items[0].commandId, ID_SUBITEM_TOGGLE_A2DP);
    EXPECT_EQ(ShellFileBytes().size(), SHELL_DOCUMENT_SIZE);
}

TEST_F(MonitorTest, NameOfAnotherTypeLeavesTheDeviceUnnamed) {
    PairDevice(kHeadset, u"", COD_HEADSET, {{AUDIO_SINK_ID, u"Stereo"}});
    // Taken as text, these bytes would be two non-zero characters, so an empty title shows that
    // the value's type is checked.
    const DWORD number = 0x41414141;
    WriteDeviceValue(kHeadset, u"name", REG_DWORD, &number, sizeof(number));
    RefreshContent();
    RefreshLockGuard guard;
    EXPECT_EQ(g_Shell.groups[3].title[0], 0);
    EXPECT_EQ(g_Shell.groups[3].kind, GROUP_STEREO);
}

TEST_F(MonitorTest, ServiceKeysThatAreNotIdentifiersAreListedAsUnsupported) {
    // 255 characters is the longest name a registry key can have.
    const std::u16string longKey(255, u'k');
    PairDevice(kHeadset, u"Odd", COD_HEADSET,
               {{u"not-an-identifier", u"Odd"}, {longKey, u"Long"}, {AUDIO_SINK_ID, u"Stereo"}});
    RefreshContent();
    RefreshLockGuard guard;
    const BTDevice& device = g_Devices.devices[0];
    // Odd keys take their places in the table like the others, so the genuine audio sink stays
    // third and still sets the group's kind.
    ASSERT_EQ(device.serviceCount, 3u);
    EXPECT_EQ(std::u16string(device.services[0].keyText), u"{not-an-identifier}");
    // "{" and 198 of the 255 characters fill the field; the zero ends it.
    EXPECT_EQ(std::u16string(device.services[1].keyText), u"{" + std::u16string(198, u'k'));
    EXPECT_EQ(g_Shell.groups[3].items[0].commandId, ID_SUBITEM_UNSUPPORTED);
    EXPECT_EQ(g_Shell.groups[3].items[1].commandId, ID_SUBITEM_UNSUPPORTED);
    EXPECT_EQ(g_Shell.groups[3].items[2].commandId, ID_SUBITEM_TOGGLE_A2DP);
    EXPECT_EQ(g_Shell.groups[3].kind, GROUP_STEREO);
}

TEST_F(MonitorTest, DeviceKeyNameLongerThanItsFieldIsCut) {
    const std::u16string keyName(40, u'A');
    PairDevice(keyName, u"Long Key", COD_HEADSET, {{HANDSFREE_ID, u"Handsfree"}});
    RefreshContent();
    RefreshLockGuard guard;
    // The field holds 29 characters and the ending zero, and the group's address carries the same
    // cut text.
    EXPECT_EQ(std::u16string(g_Devices.devices[0].keyName), std::u16string(29, u'A'));
    EXPECT_EQ(std::u16string(g_Shell.groups[3].address), std::u16string(29, u'A'));
    // Its services are found under the full key name.
    EXPECT_EQ(g_Shell.groups[3].itemCount, 1);
}

TEST_F(MonitorTest, ServiceWithoutEnabledValueCountsAsDisabled) {
    PairDevice(kHeadset, u"Headset", COD_HEADSET, {});
    // Writing only the name leaves the service without its enabled value. The size 14 is six
    // characters and the zero, two bytes each.
    WriteDeviceValue(std::u16string(kHeadset) + u"\\Services\\" + AUDIO_SINK_ID, u"name", REG_SZ,
                     u"Stereo", 14);
    RefreshContent();
    RefreshLockGuard guard;
    EXPECT_EQ(g_Shell.groups[3].items[0].serviceState, SERVICE_DISABLED);
}

}  // namespace
