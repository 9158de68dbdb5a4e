// The wait cursor of the instance, radio switch, Bluetooth settings and platform type.
#include "system_actions.h"

#include "main_state.h"
#include "radio_mode.h"

#include <ce/bluetooth.h>
#include <ce/system.h>
#include <ce/wstring.h>

namespace {

bool SetRadioMode(DWORD mode) {
    ShowWaitCursor(true);
    int result = SetBluetoothRadioMode(mode);
    ShowWaitCursor(false);
    return result == ERROR_SUCCESS;
}

}  // namespace

void ShowWaitCursor(bool on) {
    ShowWaitCursor(g_Main.instance, on);
}

bool BluetoothOn() {
    return SetRadioMode(BTH_CONNECTABLE);
}

bool BluetoothOff() {
    return SetRadioMode(BTH_POWER_OFF);
}

bool OpenBluetoothSettings() {
    ShowWaitCursor(true);
    WCHAR platform[MAX_PATH] = {};
    // A failed query leaves the buffer empty, which takes the bonding program.
    if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof(platform), platform, 0)) {
        platform[0] = 0;
    }
    bool started = _wcsicmp(platform, u"pocketpc") == 0
                       ? RunProgram(CONTROL_PANEL_PROGRAM, CONTROL_PANEL_BLUETOOTH_PAGE)
                       : RunProgram(BONDING_PROGRAM, u"");
    ShowWaitCursor(false);
    return started;
}

bool IsPocketPC() {
    WCHAR platform[64] = {};
    if (SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof(platform), platform, 0) != 1) {
        return false;
    }
    return _wcsicmp(platform, u"PocketPC") == 0;
}
