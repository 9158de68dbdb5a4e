// "\Windows\ctlpnl.exe APPLET": the control panel stand-in. "cplmain.cpl,23,1" opens the
// Bluetooth settings page; anything else opens a plain window of the class "ce.Settings"
// titled "Settings".
#include "bluetooth_settings.h"
#include "command_line.h"
#include "program_window.h"

#include <ce/module.h>
#include <ce/wstring.h>

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    using namespace handheld::programs;
    std::u16string applet = SingleArgument(commandLine != nullptr ? commandLine : u"");
    if (ce::EqualsIgnoreCase(applet, u"cplmain.cpl,23,1")) return RunBluetoothSettings(instance);
    return RunProgramWindow(instance, u"ce.Settings", u"Settings", u"");
}
