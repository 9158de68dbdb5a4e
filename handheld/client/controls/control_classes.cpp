// The window classes every process has without registering them: the edit field, the tree
// view, the message box and the soft-key bar. They are registered when libce loads, again when
// ResetWindowClient has forgotten the process's classes, and whenever a control entry point
// finds them missing.
#include "controls/control_classes.h"

#include <ce/controls.h>
#include <ce/shell.h>

namespace ce {

void RegisterControlClasses() {
    struct Builtin {
        LPCWSTR name;
        WNDPROC proc;
        UINT style;
    };
    const Builtin builtins[] = {
        {WC_EDIT, controls::EditProc, 0},
        {WC_TREEVIEW, controls::TreeViewProc, 0},
        {CE_MESSAGEBOX_CLASS, controls::MessageBoxProc, 0},
        {CE_MENUBAR_CLASS, controls::MenuBarProc, 0},
    };
    for (const Builtin& builtin : builtins) {
        WNDCLASSW existing{};
        if (GetClassInfoW(nullptr, builtin.name, &existing)) continue;
        WNDCLASSW wndClass{};
        wndClass.style = builtin.style;
        wndClass.lpfnWndProc = builtin.proc;
        wndClass.lpszClassName = builtin.name;
        RegisterClassW(&wndClass);
    }
}

}  // namespace ce

namespace {
const bool g_registeredAtLoad = (ce::RegisterControlClasses(), true);
}  // namespace

extern "C" void InitCommonControls(void) {
    ce::RegisterControlClasses();
}

extern "C" BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
    if (init == nullptr || init->dwSize < sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ce::RegisterControlClasses();
    return TRUE;
}
