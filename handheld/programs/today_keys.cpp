// The soft keys' assignments, the programs they start and the bar that shows them.
#include "today_keys.h"

#include "registry_reading.h"
#include "today_log.h"

#include <ce/registry.h>
#include <ce/resource.h>
#include <ce/shell.h>
#include <ce/window.h>
#include <ce/wstring.h>

namespace handheld::programs {
namespace {

// Ties the menu in kMenus to the nToolBarId that MakeSoftKeyBar asks for; both must use the same
// number.
constexpr UINT kSoftKeyMenu = 100;
// Counts the terminating zero, so a label shows at most 63 characters although up to 127 are read.
constexpr size_t kLabelChars = 64;
// The longest assignment text read, as the programs that write it read it back.
constexpr size_t kAssignmentChars = 128;

// The bar's menu lives in the program's resource table; its labels change with the assignments.
WCHAR g_labels[2][kLabelChars] = {};
// The entries refer to the g_labels buffers, so MakeSoftKeyBar changes the texts by writing there
// and leaves this table alone.
CE_MENU_ITEM g_softKeys[2] = {{g_labels[0], kSoftKeyCommand112}, {g_labels[1], kSoftKeyCommand113}};
const CE_MENU_RESOURCE kMenus[] = {{kSoftKeyMenu, g_softKeys, CE_COUNTOF(g_softKeys)}};
const CE_RESOURCE_TABLE kResources = {kMenus, CE_COUNTOF(kMenus), nullptr, 0, nullptr, 0, nullptr,
                                      0};

// For key 112 the path ends in "\Keys\112".
std::u16string KeyPath(UINT key) {
    return u"Software\\Microsoft\\Today\\Keys\\" + ce::FromUtf8(std::to_string(key));
}

std::u16string KeyName(UINT key) {
    return u"key " + ce::FromUtf8(std::to_string(key));
}

}  // namespace
}  // namespace handheld::programs

// Stands at global scope, which is why the namespace is closed before it and opened again after
// it.
CE_RESOURCE_TABLE_REGISTER(handheld::programs::kResources);

namespace handheld::programs {

// A key that cannot be opened gives two empty texts; one unusable value leaves the other intact.
KeyAssignment ReadKeyAssignment(UINT key) {
    KeyAssignment assignment;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(key).c_str(), 0, KEY_READ, &handle) !=
        ERROR_SUCCESS) {
        return assignment;
    }
    assignment.label = ReadRegistryText(handle, u"", kAssignmentChars);
    assignment.open = ReadRegistryText(handle, u"Open", kAssignmentChars);
    RegCloseKey(handle);
    return assignment;
}

// Reads the registry at each press, so a changed "Open" counts at once, even before the bar is
// made again.
void OpenAssignedProgram(UINT key) {
    const KeyAssignment assignment = ReadKeyAssignment(key);
    if (assignment.open.empty()) {
        TodayLog(KeyName(key) + u": nothing assigned");
        return;
    }
    if (assignment.open[0] == u':') {
        TodayLog(KeyName(key) + u": " + assignment.open +
                 u" is a part of the shell this device does not have; nothing started");
        return;
    }
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof(info);
    // Points into assignment, which therefore has to outlive the ShellExecuteEx call.
    info.lpFile = assignment.open.c_str();
    info.lpParameters = u"";
    info.nShow = SW_SHOW;
    if (ShellExecuteEx(&info)) {
        TodayLog(KeyName(key) + u": started " + assignment.open);
    } else {
        TodayLog(KeyName(key) + u": cannot start " + assignment.open + u" (error " +
                 ce::FromUtf8(std::to_string(GetLastError())) + u")");
    }
}

// The old bar is destroyed before the new one is tried, so the caller must replace its handle with
// the result even when that is null.
HWND MakeSoftKeyBar(HINSTANCE instance, HWND desktop, HWND oldBar) {
    const UINT keys[2] = {kLeftSoftKeyNumber, kRightSoftKeyNumber};
    for (int i = 0; i < 2; ++i) {
        const std::u16string label = ReadKeyAssignment(keys[i]).label;
        // wcsncpy writes no zero when it cuts a text, so the next line adds it: a label of 100
        // characters keeps its first 63. Shorter labels are padded with zeros, which clears the
        // previous text.
        wcsncpy(g_labels[i], label.c_str(), kLabelChars - 1);
        g_labels[i][kLabelChars - 1] = 0;
    }
    if (oldBar != nullptr) DestroyWindow(oldBar);
    SHMENUBARINFO info{};
    info.cbSize = sizeof(info);
    info.hwndParent = desktop;
    // Makes nToolBarId name a menu resource instead of a toolbar.
    info.dwFlags = SHCMBF_HMENU;
    info.nToolBarId = kSoftKeyMenu;
    info.hInstRes = instance;
    if (!SHCreateMenuBar(&info)) {
        TodayLog(u"the soft-key bar cannot be made (error " +
                 ce::FromUtf8(std::to_string(GetLastError())) + u")");
        return nullptr;
    }
    return info.hwndMB;
}

}  // namespace handheld::programs
