// What this process keeps about its own windows and classes: window procedures, user data,
// the extended style, the owning thread, and the paint state (update rectangle, erase flag).
// Everything else about a window is the server's record.
#pragma once

#include <ce/window.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ce::window {

struct LocalWindow {
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;  // GWL_ID: the child id given at creation in place of a menu
    DWORD exStyle = 0;
    int tid = 0;  // the thread that created it
    uint32_t parent = 0;
    bool visible = false;  // as far as this process has been told (WM_SHOWWINDOW)
    bool hasUpdate = false;
    RECT update{};
    bool erase = false;
    int width = 0;  // client size, for clipping invalid rectangles
    int height = 0;
};

int CurrentThreadId();
HWND ToHwnd(uint32_t handle);
uint32_t FromHwnd(HWND hwnd);

// Window records. Copies are returned: the procedures run without the table locked.
void AddWindow(uint32_t hwnd, const LocalWindow& window);
void RemoveWindow(uint32_t hwnd);
std::optional<LocalWindow> FindWindow(uint32_t hwnd);
// Changes one record under the lock; false when the window is not one of this process.
template <class F>
bool ChangeWindow(uint32_t hwnd, F&& change);
bool ChangeWindowWith(uint32_t hwnd, void (*change)(LocalWindow&, void*), void* context);
// The windows of a thread in creation order (parents before their children).
std::vector<uint32_t> WindowsOfThread(int tid);
// hwnd and all its descendants known to this process, parents first.
std::vector<uint32_t> WindowAndDescendants(uint32_t hwnd);
void ClearWindows();

// Classes of this process, names compared without case.
bool AddClass(const WNDCLASSW& wndClass, const std::u16string& name);
bool RemoveClass(const std::u16string& name);
bool FindClass(const std::u16string& name, WNDCLASSW& out);
void ClearClasses();

template <class F>
bool ChangeWindow(uint32_t hwnd, F&& change) {
    return ChangeWindowWith(
        hwnd, [](LocalWindow& w, void* c) { (*static_cast<F*>(c))(w); }, &change);
}

}  // namespace ce::window
