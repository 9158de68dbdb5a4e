// Switching stereo (A2DP) or mono (hands-free) audio through the monitor.
#include "audio_switch.h"

#include "debug_log.h"
#include "main_state.h"
#include "message_boxes.h"
#include "messages.h"
#include "monitor_requests.h"
#include "system_actions.h"

#include <cstring>

namespace {

// A title or address field of the document as a terminated copy: a document read from disk is
// not trusted to end its fields.
template <size_t N>
void CopyField(WCHAR (&out)[N], const WCHAR (&field)[N]) {
    std::memcpy(out, field, sizeof(out));
    out[N - 1] = 0;
}

}  // namespace

void SwitchAudio(AudioPath path, int group, int item) {
    const bool stereo = path == AudioPath::Stereo;
    bool& state = stereo ? g_Main.stereoState : g_Main.monoState;
    const UINT get = stereo ? g_MonitorMessages.a2dpGet : g_MonitorMessages.monoGet;
    const UINT set = stereo ? g_MonitorMessages.a2dpSet : g_MonitorMessages.monoSet;

    // The monitor's refresh notice may reload the document during the requests below, so the
    // fields used here are copied first.
    const ShellGroup& shellGroup = g_Main.shell.groups[group];
    const ShellItem& shellItem = shellGroup.items[item];
    WCHAR headset[SHELL_TITLE_CHARS];
    WCHAR address[SHELL_ADDRESS_CHARS];
    WCHAR service[SHELL_TITLE_CHARS];
    CopyField(headset, shellGroup.title);
    CopyField(address, shellGroup.address);
    CopyField(service, shellItem.title);
    const DWORD serviceState = shellItem.serviceState;

    state = SendToMonitor(get, 0, 0) == 1;
    if (stereo) {
        DebugLog(u"ID_SUBITEM_TOGGLE_A2DP: headset=[%s] btaddr=[%s] servicename=[%s] status=[%d]",
                 headset, address, service, static_cast<int>(state));
    } else {
        DebugLog(u"ID_SUBITEM_TOGGLE_MONO: headset=[%s] btaddr=[%s] servicename=[%s] status=%d",
                 headset, address, service, static_cast<int>(state));
    }
    if (serviceState == SERVICE_DISABLED) {
        ShowInfo(u"S41", service);
        return;
    }

    state = !state;
    ShowWaitCursor(true);
    const bool acknowledged =
        SendToMonitor(set, state ? 1 : 0, MakeServiceItemParam(group, item)) == 1;
    if (!acknowledged) ShowError(u"S42");
    ShowWaitCursor(false);
    if (stereo) {
        DebugLog(u"Switch A2DP to %d Result: %d", static_cast<int>(state),
                 static_cast<int>(acknowledged));
    } else {
        DebugLog(u"Switch MONO to %d Result: %d", static_cast<int>(state),
                 static_cast<int>(acknowledged));
    }
}
