// Program start through the shell, and the wait cursor.
#include "program_start.h"

#include <ce/controls.h>
#include <ce/resource.h>
#include <ce/shell.h>

bool RunProgram(const WCHAR* program, const WCHAR* arguments) {
    SHELLEXECUTEINFO info = {};
    // The zeroed structure leaves verb, window and folder null, so the shell applies its default
    // verb; cbSize tells it which structure layout it was handed.
    info.cbSize = sizeof(info);
    info.lpFile = program;
    info.lpParameters = arguments;
    info.nShow = SW_SHOW;
    return ShellExecuteEx(&info) != FALSE;
}

void ShowWaitCursor(HINSTANCE instance, bool on) {
    if (on) {
        SetCursor(LoadCursorW(instance, IDC_WAIT));
        ShowCursor(TRUE);
    } else {
        SetCursor(nullptr);
        ShowCursor(FALSE);
    }
}
