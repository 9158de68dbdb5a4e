// Switching stereo (A2DP) or mono (hands-free) audio through the monitor.
#include "audio_switch.h"

#include "debug_log.h"
#include "messages.h"
#include "monitor_requests.h"
#include "program_start.h"
#include "shell_document.h"
#include "string_table.h"

#include <ce/controls.h>

#include <cstring>
#include <string>

namespace {

// The longest text taken from the string table for a box.
constexpr int kBoxTextChars = 255;

// A title or address field of the document as a terminated copy: a document read from disk is
// not trusted to end its fields.
template <size_t N>
void CopyField(WCHAR (&out)[N], const WCHAR (&field)[N]) {
    std::memcpy(out, field, sizeof(out));
    out[N - 1] = 0;
}

void ShowBox(const AudioSwitchClient& client, const WCHAR* key, const WCHAR* caption, UINT type) {
    // The lookup buffer is overwritten by the next lookup, so the text is copied first.
    const std::u16string text = client.strings->Lookup(key, kBoxTextChars);
    MessageBoxW(client.owner, text.c_str(), caption, MB_OK | type);
}

}  // namespace

void SwitchServiceAudio(const AudioSwitchClient& client, AudioPath path,
                        const ShellDocument& document, int group, int item, bool* state) {
    if (group < 0 || group >= SHELL_MAX_GROUPS || item < 0 || item >= SHELL_MAX_ITEMS) return;
    const bool stereo = path == AudioPath::Stereo;
    const UINT get = stereo ? client.messages->a2dpGet : client.messages->monoGet;
    const UINT set = stereo ? client.messages->a2dpSet : client.messages->monoSet;

    // The monitor's refresh notice may reload the document during the requests below, so the
    // fields used here are copied first.
    const ShellGroup& shellGroup = document.groups[group];
    const ShellItem& shellItem = shellGroup.items[item];
    WCHAR headset[SHELL_TITLE_CHARS];
    WCHAR address[SHELL_ADDRESS_CHARS];
    WCHAR service[SHELL_TITLE_CHARS];
    CopyField(headset, shellGroup.title);
    CopyField(address, shellGroup.address);
    CopyField(service, shellItem.title);
    const DWORD serviceState = shellItem.serviceState;

    *state = SendToMonitor(get, 0, 0) == 1;
    if (stereo) {
        DebugLog(u"ID_SUBITEM_TOGGLE_A2DP: headset=[%s] btaddr=[%s] servicename=[%s] status=[%d]",
                 headset, address, service, static_cast<int>(*state));
    } else {
        DebugLog(u"ID_SUBITEM_TOGGLE_MONO: headset=[%s] btaddr=[%s] servicename=[%s] status=%d",
                 headset, address, service, static_cast<int>(*state));
    }
    if (serviceState == SERVICE_DISABLED) {
        ShowBox(client, u"S41", service, MB_ICONINFORMATION);
        return;
    }

    const bool wanted = !*state;
    *state = wanted;
    ShowWaitCursor(client.instance, true);
    const bool acknowledged =
        SendToMonitor(set, wanted ? 1 : 0, MakeServiceItemParam(group, item)) == 1;
    if (!acknowledged) ShowBox(client, u"S42", u"Error", MB_ICONHAND);
    ShowWaitCursor(client.instance, false);
    if (stereo) {
        DebugLog(u"Switch A2DP to %d Result: %d", static_cast<int>(wanted),
                 static_cast<int>(acknowledged));
    } else {
        DebugLog(u"Switch MONO to %d Result: %d", static_cast<int>(wanted),
                 static_cast<int>(acknowledged));
    }
}
