// The button actions of the Today item.
#include "item_actions.h"

#include "audio_switch.h"
#include "item_window.h"
#include "program_start.h"
#include "registry_values.h"
#include "today_state.h"

#include <ce/controls.h>
#include <ce/registry.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <cstring>
#include <string>

namespace {

// The longest text taken from the string table for a box.
constexpr int kBoxTextChars = 255;

void InvalidateAll() {
    InvalidateRect(g_Today.hwnd, nullptr, TRUE);
}

// The maker's support page in the browser; the address is a setting of the product key.
void OpenSupportPage() {
    WCHAR address[MAX_PATH] = {};
    if (!RegReadValue(HKEY_LOCAL_MACHINE, TODAY_REGISTRY_KEY, SUPPORT_ADDRESS_VALUE, REG_SZ,
                      address, sizeof(address) - sizeof(WCHAR)) ||
        address[0] == 0) {
        wcscpy(address, DEFAULT_SUPPORT_ADDRESS);
    }
    RunProgram(BROWSER_PROGRAM, address);
}

void StartMain() {
    const std::u16string program =
        MakeInstallPath(&g_InstallFolder, TODAY_REGISTRY_KEY, u"", u"main.exe");
    RunProgram(program.c_str(), u"");
}

// A device out of range opens only with AutoBluetooth on, as in `main`; otherwise "S43" names
// the device in its caption and nothing is repainted.
void OpenGroup(int g) {
    if (g >= SHELL_MAX_GROUPS) return;
    const ShellGroup& group = g_Today.document.groups[g];
    const bool device = group.kind == GROUP_HANDSFREE || group.kind == GROUP_STEREO;
    if (device && g_Today.settings.Switch[AutoBluetooth] == 0 && group.inRange == 0) {
        WCHAR caption[SHELL_TITLE_CHARS];
        std::memcpy(caption, group.title, sizeof(caption));
        caption[SHELL_TITLE_CHARS - 1] = 0;
        const std::u16string text = g_Strings.Lookup(u"S43", kBoxTextChars);
        MessageBoxW(g_Today.hwnd, text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    g_Today.openGroup = g;
    g_Today.buttonCount = CountButtons();
    g_Today.focus = 0;
    InvalidateAll();
}

void CloseGroup() {
    g_Today.openGroup = -1;
    g_Today.buttonCount = CountButtons();
    g_Today.focus = 0;
    InvalidateAll();
}

void RunService(int g, int k) {
    const AudioSwitchClient client = {g_Today.hwnd, g_Today.g_hInst, &g_Strings,
                                      &g_MonitorMessages};
    switch (g_Today.document.groups[g].items[k].commandId) {
        case ID_SUBITEM_TOGGLE_MONO:
            SwitchServiceAudio(client, AudioPath::Mono, g_Today.document, g, k, &g_Today.monoState);
            break;
        case ID_SUBITEM_TOGGLE_A2DP:
            SwitchServiceAudio(client, AudioPath::Stereo, g_Today.document, g, k,
                               &g_Today.stereoState);
            break;
        default:
            break;
    }
    InvalidateAll();
}

}  // namespace

void RunButtonAction(int b) {
    if (b < 0 || b >= TODAY_BUTTONS) return;
    g_Today.focus = b;
    const int g = g_Today.openGroup;
    if (b == 0) {
        OpenSupportPage();
        InvalidateAll();
    } else if (g < 0 || g >= SHELL_MAX_GROUPS) {
        if (b == 1) {
            StartMain();
            InvalidateAll();
        } else {
            OpenGroup(b + 1);
        }
    } else if (b == 1) {
        CloseGroup();
    } else if (b - 2 < SHELL_MAX_ITEMS) {
        RunService(g, b - 2);
    }
}
