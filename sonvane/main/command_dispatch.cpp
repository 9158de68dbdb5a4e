// Dispatch of the command identifier of an executed item.
#include "command_dispatch.h"

#include "audio_switch.h"
#include "main_state.h"
#include "message_boxes.h"
#include "registry_values.h"
#include "settings_commands.h"
#include "system_actions.h"

#include <string>

namespace {

// Opens a help page of the install folder's "help" folder in the browser.
// The stereo or mono switch with `main`'s window, instance, strings and message numbers.
void SwitchAudio(AudioPath path, int group, int item) {
    const AudioSwitchClient client = {g_Main.mainWindow, g_Main.instance, &g_Strings,
                                      &g_MonitorMessages};
    // The address is passed, not the value, so the switch works on the flag in g_Main that belongs
    // to the chosen path.
    bool* state = path == AudioPath::Stereo ? &g_Main.stereoState : &g_Main.monoState;
    SwitchServiceAudio(client, path, g_Main.shell, group, item, state);
}

void OpenHelpPage(const WCHAR* explainKey, const WCHAR* page) {
    Explain(explainKey);
    // The string holds its own copy of the path, which stays valid until RunProgram has returned.
    std::u16string path = MakeInstallPath(&g_InstallFolder, SONVANE_REGISTRY_KEY, u"help", page);
    RunProgram(BROWSER_PROGRAM, path.c_str());
}

}  // namespace

// Tests the range of Settings identifiers first and compares the rest one by one. An identifier
// that matches neither does nothing.
void DispatchCommand(int group, int item) {
    const DWORD id = g_Main.shell.groups[group].items[item].commandId;
    if (IsSettingCommand(id)) {
        // The command receives the distance from the first Settings identifier: counted from 74,
        // identifier 77 becomes setting 3.
        RunSettingCommand(static_cast<int>(id - ID_ITEM_SETTING_FIRST));
        return;
    }
    switch (id) {
        case ID_ITEM_BT_ON:
            Explain(u"S50");
            // The explanation is shown before the action, and the error only if the action reports
            // failure. The two cases below follow the same pattern.
            if (!BluetoothOn()) ShowError(u"S30");
            break;
        case ID_ITEM_BT_OFF:
            Explain(u"S51");
            if (!BluetoothOff()) ShowError(u"S31");
            break;
        case ID_ITEM_BT_MANAGER:
            Explain(u"S52");
            if (!OpenBluetoothSettings()) ShowError(u"S32");
            break;
        case ID_SUBITEM_UNSUPPORTED:
            // Such an item has no action behind it; choosing it only shows the message.
            ShowError(u"S40");
            break;
        case ID_SUBITEM_TOGGLE_MONO:
            SwitchAudio(AudioPath::Mono, group, item);
            break;
        case ID_SUBITEM_TOGGLE_A2DP:
            SwitchAudio(AudioPath::Stereo, group, item);
            break;
        case ID_ITEM_HELP:
            OpenHelpPage(u"S67", u"help.html");
            break;
        case ID_ITEM_ABOUT:
            OpenHelpPage(u"S68", u"about.html");
            break;
        default:
            break;
    }
}
