// The fourteen Settings items and their rules.
#include "settings_commands.h"

#include "debug_log.h"
#include "file_browser_page.h"
#include "main_state.h"
#include "message_boxes.h"
#include "monitor_requests.h"
#include "registry_values.h"
#include "system_actions.h"
#include "text_input_page.h"
#include "today_key.h"

#include <ce/registry.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <string>

namespace {

// Carries out one Settings item from the tap to the monitor's answer. RunSettingCommand flips the
// item's byte in g_Main.settings, and RunSettingAction then picks the rule for it, so each Apply
// method sees the new value and may take it back when the user cancels or another setting forbids
// it. Saving comes after the rule, so the file receives the final value, and the monitor is told
// last because it reloads the settings.
BYTE* Switches() {
    return g_Main.settings.Switch;
}

bool IsOn(int n) {
    return Switches()[n] != 0;
}

std::u16string ProgramPath() {
    return MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"", MAIN_PROGRAM_FILE);
}

void WriteDword(const WCHAR* key, const WCHAR* name, DWORD value) {
    RegWriteValue(HKEY_LOCAL_MACHINE, key, name, REG_DWORD, &value, sizeof(value));
}

// REG_SZ with its terminating zero.
void WriteVoiceCommandPath(const WCHAR* path) {
    // The size is in bytes and counts the terminating zero: a path of 10 characters gives (10 + 1)
    // * 2 = 22.
    DWORD bytes = static_cast<DWORD>((wcslen(path) + 1) * sizeof(WCHAR));
    RegWriteValue(HKEY_LOCAL_MACHINE, VOICE_COMMAND_KEY, u"Path", REG_SZ, path, bytes);
}

void BroadcastTodayItemsChanged() {
    // SendMessageW returns only after the windows addressed have handled the message, so the
    // registry value must be written before this call.
    SendMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, TODAY_ITEMS_CHANGED, 0);
}

// The file browser for a program; the chosen path, empty when the user cancelled.
std::u16string BrowseForProgram() {
    std::u16string picture =
        MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"Items", u"tvf.jpg");
    // Both buffers start as zeros, so a page that writes no path leaves an empty string, which the
    // callers take as a cancel.
    WCHAR chosen[FILE_BROWSER_PATH_CHARS] = {};
    WCHAR second[FILE_BROWSER_PATH_CHARS] = {};
    FileBrowserPage(g_Main.instance, g_Main.mainWindow, PROGRAM_BROWSER_TITLE, PROGRAM_FILTER,
                    chosen, second, picture.c_str());
    chosen[FILE_BROWSER_PATH_CHARS - 1] = 0;
    return chosen;
}

void ApplyTodaySoftKey() {
    AssignTodayKey(ProgramPath().c_str(), TODAY_KEY_LABEL, IsPocketPC(), IsOn(TodaySoftKey));
}

void ApplyAutoanswer() {
    // The setting switched on last gives way: with Autoreject already 1, turning Autoanswer on
    // puts it straight back to 0 and leaves Autoreject alone.
    if (IsOn(Autoanswer) && IsOn(Autoreject)) {
        Switches()[Autoanswer] = 0;
        ShowInfo(u"S47", CAPTION_INFO);
    }
}

void ApplyAutoreject() {
    if (IsOn(Autoreject) && IsOn(Autoanswer)) {
        Switches()[Autoreject] = 0;
        ShowInfo(u"S48", CAPTION_INFO);
    }
    // Autosms may be on only while Autoreject is. This also runs after the conflict above has just
    // cleared Autoreject.
    if (!IsOn(Autoreject)) Switches()[Autosms] = 0;
}

void ApplyAutosms() {
    if (!IsOn(Autoreject)) {
        Switches()[Autosms] = 0;
        ShowInfo(u"S46", CAPTION_INFO);
        return;
    }
    if (!IsOn(Autosms)) return;
    // The text is copied because the lookup buffer is reused by the next lookup, while the prompt
    // is needed for as long as the page is open.
    std::u16string prompt = g_Strings.Lookup(u"S37", BOX_TEXT_CHARS);
    WCHAR current[SETTING_TEXT_CHARS] = {};
    GetSettingText(&g_Main.settings, Autosms, current, SETTING_TEXT_CHARS);
    WCHAR result[TEXT_INPUT_LIMIT + 1] = {};
    TextInputPage(g_Main.instance, g_Main.mainWindow, TEXT_INPUT_TITLE, prompt.c_str(), current,
                  result, TEXT_INPUT_LIMIT);
    result[TEXT_INPUT_LIMIT] = 0;
    // Cancelling and confirming an empty text look the same here: the switch goes off, and the
    // text stored earlier stays in the record.
    if (result[0] == 0) {
        Switches()[Autosms] = 0;
        return;
    }
    SetSettingText(&g_Main.settings, Autosms, result);
    ShowInfoText(result, u"S33");
}

void ApplyAutoexecute() {
    // Switching off leaves the stored path untouched; only a newly chosen program replaces it.
    if (!IsOn(Autoexecute)) return;
    std::u16string chosen = BrowseForProgram();
    if (chosen.empty()) {
        Switches()[Autoexecute] = 0;
    } else {
        SetSettingText(&g_Main.settings, Autoexecute, chosen.c_str());
    }
}

void ApplyTodayItem() {
    // Outside a Pocket PC the switch goes back to 0 and neither the registry nor the other windows
    // are touched.
    if (!IsPocketPC()) {
        Switches()[TodayItem] = 0;
        ShowInfo(u"S34", CAPTION_INFO);
        return;
    }
    WriteDword(TODAY_ITEM_KEY, u"Enabled", Switches()[TodayItem] == 1 ? 1 : 0);
    BroadcastTodayItemsChanged();
}

void ApplyAnimations() {
    WriteDword(SONVANE_REGISTRY_KEY, u"Animations", Switches()[Animations] == 1 ? 1 : 0);
}

void ApplyVoiceCommandProgram() {
    if (IsOn(VoiceCommandProgram)) {
        std::u16string chosen = BrowseForProgram();
        if (chosen.empty()) {
            // Clearing the byte makes the test further down write an empty path, so cancelling
            // also removes a path registered earlier.
            Switches()[VoiceCommandProgram] = 0;
        } else {
            SetSettingText(&g_Main.settings, VoiceCommandProgram, chosen.c_str());
            WriteVoiceCommandPath(chosen.c_str());
        }
    }
    // Slot 11 keeps its last text; only the platform's path is cleared.
    if (!IsOn(VoiceCommandProgram)) WriteVoiceCommandPath(u"");
}

void ApplyRestoreDefaults() {
    // The flip has just set this byte to 1. It is cleared before the question, so answering No
    // leaves nothing switched on.
    Switches()[RestoreDefaults] = 0;
    if (!AskYesNo(u"S35", CAPTION_CONFIRM)) return;
    ResetToDefaults(&g_Main.settings);
    // The registry values and the soft key lie outside the settings record, so each is set
    // separately after the reset.
    WriteDword(TODAY_ITEM_KEY, u"Enabled", 1);
    WriteDword(SONVANE_REGISTRY_KEY, u"Animations", 0);
    AssignTodayKey(ProgramPath().c_str(), TODAY_KEY_LABEL, IsPocketPC(), false);
    WriteVoiceCommandPath(u"");
    BroadcastTodayItemsChanged();
}

void RunSettingAction(int n) {
    switch (n) {
        case TodaySoftKey:
            ApplyTodaySoftKey();
            break;
        case Autoanswer:
            ApplyAutoanswer();
            break;
        case Autoreject:
            ApplyAutoreject();
            break;
        case Autosms:
            ApplyAutosms();
            break;
        case Autoexecute:
            ApplyAutoexecute();
            break;
        case TodayItem:
            ApplyTodayItem();
            break;
        case Animations:
            ApplyAnimations();
            break;
        case VoiceCommandProgram:
            ApplyVoiceCommandProgram();
            break;
        case RestoreDefaults:
            ApplyRestoreDefaults();
            break;
        default:  // RingTone, AftercallResume, Autospeakerphone, AutoBluetooth, Notifications
            break;
    }
}

}  // namespace

void RunSettingCommand(int n) {
    // n indexes the switch array directly, so an out-of-range number must stop before the flip.
    if (n < 0 || n >= SETTINGS_COUNT) return;
    ShowWaitCursor(true);
    // Any nonzero byte counts as on: a loaded 5 becomes 0, and 0 becomes 1. The rules that compare
    // with 1 rely on this.
    Switches()[n] = IsOn(n) ? 0 : 1;
    // Tested after the flip: switching Notifications on explains itself, switching it off not.
    WCHAR key[8] = {};
    // Item 0 gives "S53" and item 13 gives "S66", which fits the buffer with its terminating zero.
    swprintf(key, 8, u"S%d", n + 53);
    Explain(key);

    RunSettingAction(n);

    SaveMainSettings();
    // The monitor reloads the settings and rebuilds the menu; its refresh notice reloads the
    // document here, and hides the wait cursor, before the answer arrives.
    const bool acknowledged = SendToMonitor(g_MonitorMessages.settings, 0, 0) == 1;
    // Without an acknowledgement there may be no refresh notice to hide the wait cursor, so it is
    // hidden here.
    if (!acknowledged) {
        ShowError(u"S42");
        ShowWaitCursor(false);
    }
    DebugLog(u"MAIN: sett[%d]=[%d] , monitor ack=%d", n, static_cast<int>(Switches()[n]),
             static_cast<int>(acknowledged));
}
