// The menu's content: the fixed groups (Bluetooth, Settings, help), one group per paired audio
// device with one item per service, or the placeholder when there is none; and the refresh
// that rebuilds, saves and announces it.
#include "menu_builder.h"

#include "debug_log.h"
#include "install_names.h"
#include "link_control.h"
#include "monitor_state.h"
#include "paired_devices.h"
#include "registry_values.h"

#include <ce/format.h>
#include <ce/system.h>
#include <ce/window.h>

#include <cstring>

namespace {

// Labels are cut to what a title field holds.
constexpr int kLabelChars = SHELL_TITLE_CHARS - 1;

// Group icons of the device groups, in range and out of range, and of the placeholder.
constexpr BYTE kStereoIconInRange = 6;
constexpr BYTE kStereoIconOutOfRange = 7;
constexpr BYTE kHandsfreeIconInRange = 8;
constexpr BYTE kHandsfreeIconOutOfRange = 9;
constexpr BYTE kNoDeviceIcon = 30;

struct FixedItem {
    const WCHAR* key;
    BYTE icon;
    BYTE state;
    DWORD commandId;
};

constexpr FixedItem kBluetoothItems[] = {
    {u"S02", 12, 1, ID_ITEM_BT_ON},
    {u"S03", 12, 0, ID_ITEM_BT_OFF},
    {u"S04", 4, 1, ID_ITEM_BT_MANAGER},
};
constexpr FixedItem kHelpItems[] = {
    {u"S21", 27, 0, ID_ITEM_HELP},
    {u"S22", 28, 1, ID_ITEM_ABOUT},
};

void SetLabel(WCHAR (&title)[SHELL_TITLE_CHARS], const WCHAR* key) {
    SetShellTitle(title, g_Strings.Lookup(key, kLabelChars));
}

ShellGroup& NextGroup(ShellDocument* document) {
    return document->groups[document->groupCount];
}

void AddMenuGroup(ShellDocument* document, const WCHAR* titleKey, BYTE icon) {
    ShellGroup& group = NextGroup(document);
    SetLabel(group.title, titleKey);
    group.icon = icon;
    group.kind = GROUP_MENU;
    document->groupCount += 1;
}

template <size_t N>
void AddFixedItems(ShellGroup& group, const FixedItem (&items)[N]) {
    for (const FixedItem& fixed : items) {
        ShellItem& item = group.items[group.itemCount++];
        SetLabel(item.title, fixed.key);
        item.icon = fixed.icon;
        item.state = fixed.state;
        item.commandId = fixed.commandId;
    }
}

// The Settings group: one item per switch byte, showing its value.
void AddSettingItems(ShellGroup& group, const SettingsRecord& settings) {
    for (int n = 0; n < SETTINGS_COUNT; ++n) {
        const int number = n + 6;
        const std::u16string key =
            number < 10 ? ce::Format(u"S0%d", number) : ce::Format(u"S%d", number);
        ShellItem& item = group.items[group.itemCount++];
        SetLabel(item.title, key.c_str());
        item.icon = static_cast<BYTE>(13 + n);
        item.state = settings.Switch[n];
        item.commandId = SettingCommandId(n);
    }
}

// One service of a device: a stereo or mono switch, or a service the monitor does not switch.
void FillServiceItem(ShellItem& item, const BTService& service) {
    SetShellTitle(item.title, service.name);
    const bool disabled = service.enabled == 0;
    if (service.isHandsfree || service.isAudioSink) {
        const BYTE status = service.isHandsfree ? MONO_Status.load() : A2DP_Status.load();
        item.commandId = service.isHandsfree ? ID_SUBITEM_TOGGLE_MONO : ID_SUBITEM_TOGGLE_A2DP;
        const BYTE enabledIcon = service.isHandsfree ? 8 : 6;
        item.icon = disabled ? static_cast<BYTE>(enabledIcon + 1) : enabledIcon;
        item.state = disabled ? 0 : status;
        item.serviceState = disabled ? SERVICE_DISABLED : status ? SERVICE_ACTIVE : SERVICE_IDLE;
    } else {
        item.commandId = ID_SUBITEM_UNSUPPORTED;
        item.icon = 4;
        item.state = 1;
        item.serviceState = SERVICE_IDLE;
    }
}

void AddDeviceGroup(ShellDocument* document, int index, BTDevice& device) {
    device.inRange = static_cast<BYTE>(CO_HeadsetInRange(device.keyName));
    ShellGroup& group = NextGroup(document);
    SetShellTitle(group.title, device.name);
    SetShellAddress(group.address, device.keyName);
    if (device.audioType == AUDIO_TYPE_STEREO) {
        group.kind = GROUP_STEREO;
        group.icon = device.inRange ? kStereoIconInRange : kStereoIconOutOfRange;
        group.inRange = device.inRange;
    } else if (device.audioType == AUDIO_TYPE_HANDSFREE) {
        group.kind = GROUP_HANDSFREE;
        group.icon = device.inRange ? kHandsfreeIconInRange : kHandsfreeIconOutOfRange;
        group.inRange = device.inRange;
    }
    // The document has room for 19 items; further services are not listed.
    const DWORD items =
        device.serviceCount < SHELL_MAX_ITEMS ? device.serviceCount : SHELL_MAX_ITEMS;
    group.itemCount = static_cast<BYTE>(items);
    DebugLog(u"\tLST BTDevice[%d]: %s %s %d", index, device.name, device.keyName,
             device.classOfDevice);
    for (DWORD j = 0; j < items; ++j) {
        const BTService& service = device.services[j];
        FillServiceItem(group.items[j], service);
        DebugLog(u"\tLST Service[%d]: %s %s Flag1:%d", j, service.name, service.keyText,
                 group.items[j].serviceState);
    }
    document->groupCount += 1;
}

void AddNoDeviceGroup(ShellDocument* document) {
    ShellGroup& group = NextGroup(document);
    SetLabel(group.title, u"S36");
    group.icon = kNoDeviceIcon;
    group.kind = GROUP_NO_DEVICE;
    document->groupCount += 1;
}

// Sends the refresh notice; a window that is gone (or a process that ends while it handles
// the notice) answers 0 and is otherwise ignored.
void NotifyClients() {
    HWND grid = FindWindowW(MAIN_WND_CLASS, MAIN_WND_TITLE);
    if (grid != nullptr) SendMessageW(grid, CE_WNDEXTERNAL, 1, 0);
    HWND today = g_Monitor.todayWindow.load();
    if (today != nullptr) SendMessageW(today, CE_WNDEXTERNAL, 1, 0);
}

}  // namespace

int CO_AddItems(ShellDocument* document) {
    DebugLog(u"\tCO_AddItems(0x%X) call.", reinterpret_cast<uintptr_t>(document));
    const SettingsRecord settings = CurrentSettings();
    document->groupCount = 0;

    AddMenuGroup(document, u"S01", 0);
    AddFixedItems(document->groups[0], kBluetoothItems);
    AddMenuGroup(document, u"S05", 10);
    AddSettingItems(document->groups[1], settings);
    AddMenuGroup(document, u"S20", 11);
    AddFixedItems(document->groups[2], kHelpItems);

    std::memset(&g_Devices, 0, sizeof(g_Devices));
    BTRRParse(PAIRED_DEVICES_KEY, 0, &g_Devices);
    DebugLog(u"\tCO_AddItems: BTRRParse found %d Audio BT Devices", g_Devices.count);

    // The three fixed groups leave room for seven device groups; further devices are not
    // listed (nor probed).
    for (DWORD i = 0; i < g_Devices.count && document->groupCount < SHELL_MAX_GROUPS; ++i) {
        AddDeviceGroup(document, static_cast<int>(i), g_Devices.devices[i]);
    }
    if (g_Devices.count == 0) AddNoDeviceGroup(document);
    return 1;
}

void RefreshContent() {
    RefreshLockGuard guard;
    g_Monitor.lastRefreshTime = GetTickCount();

    DebugLog(u"--- RefreshContent ----------------");
    DebugLog(u"+Loading settings");
    // A missing or wrongly sized file sets the default switches over what was loaded before,
    // and is written back.
    SettingsRecord settings = CurrentSettings();
    LoadConfig(&settings,
               MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"", SETTINGS_FILE));
    PublishSettings(settings);

    std::memset(&g_Shell, 0, sizeof(g_Shell));
    DebugLog(u"+Creating SHELL structure");
    CO_AddItems(&g_Shell);

    DebugLog(u"+Saving g_Shell structure");
    CFG_SaveShell(MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"", SHELL_FILE),
                  &g_Shell);

    DebugLog(u"+Informing client to refresh, if ready");
    NotifyClients();
}
