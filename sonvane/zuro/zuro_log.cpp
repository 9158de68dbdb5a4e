// The grid library's log file and switch.
#include "zuro_log.h"

#include "zuro_state.h"

#include <debug_log.h>
#include <registry_values.h>

#include <ce/registry.h>
#include <ce/wstring.h>

namespace {

// The file name is built afresh for every line.
void ZuroLogFileName(WCHAR* name, size_t chars) {
    if (chars == 0) return;
    wcsncpy(name, ZURO_LOG_FILE, chars - 1);
    name[chars - 1] = 0;
}

}  // namespace

void ReadZuroDebugSwitch() {
    DWORD value = 0;
    if (!RegReadValue(HKEY_LOCAL_MACHINE, g_Zuro.registryPath, DEBUG_LOG_SWITCH_VALUE, REG_DWORD,
                      &value, sizeof(value))) {
        value = 0;
    }
    g_Zuro.debugSwitch = value;
    SetDebugLogFileBuilder(ZuroLogFileName);
    SetDebugSwitch(value);
}
