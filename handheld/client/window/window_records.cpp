// The process's window and class records.
#include "window/window_records.h"

#include <ce/wstring.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace ce::window {
namespace {

// Keeps two process-wide tables, windows by 32-bit handle and classes by case-folded name, both
// guarded by one mutex. Lookups hand out copies, so a caller can use a record after the lock is
// released, while a change to a stored window runs as a callback under it. The thread id cached
// per thread is the kernel's, comparable with the tid in a window record.
struct ClassRecord {
    WNDCLASSW wndClass;
    std::u16string name;  // keeps lpszClassName alive
};

// Not recursive, and the table accessors below don't take it: each caller locks first, and must
// not call another locking function while holding it.
std::mutex g_lock;
std::map<uint32_t, LocalWindow>& Windows() {
    static std::map<uint32_t, LocalWindow> windows;
    return windows;
}
std::map<std::u16string, ClassRecord>& Classes() {
    static std::map<std::u16string, ClassRecord> classes;
    return classes;
}
std::u16string Folded(const std::u16string& name) {
    std::u16string key = name;
    for (auto& c : key) c = FoldCase(c);
    return key;
}

}  // namespace

int CurrentThreadId() {
    thread_local int tid = static_cast<int>(syscall(SYS_gettid));
    return tid;
}

HWND ToHwnd(uint32_t handle) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
}

uint32_t FromHwnd(HWND hwnd) {
    auto value = reinterpret_cast<uintptr_t>(hwnd);
    // A wider value becomes 0 instead of being truncated: 0x100000005 would otherwise pass for
    // window 5.
    return value > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(value);
}

void AddWindow(uint32_t hwnd, const LocalWindow& window) {
    std::lock_guard lock(g_lock);
    Windows()[hwnd] = window;
}

void RemoveWindow(uint32_t hwnd) {
    std::lock_guard lock(g_lock);
    Windows().erase(hwnd);
}

std::optional<LocalWindow> FindWindow(uint32_t hwnd) {
    std::lock_guard lock(g_lock);
    auto it = Windows().find(hwnd);
    if (it == Windows().end()) return std::nullopt;
    return it->second;
}

bool ChangeWindowWith(uint32_t hwnd, void (*change)(LocalWindow&, void*), void* context) {
    std::lock_guard lock(g_lock);
    auto it = Windows().find(hwnd);
    if (it == Windows().end()) return false;
    // Runs with g_lock held, so the callback must not call back into these tables or it deadlocks.
    change(it->second, context);
    return true;
}

std::vector<uint32_t> WindowsOfThread(int tid) {
    std::lock_guard lock(g_lock);
    std::vector<uint32_t> out;
    for (const auto& [h, w] : Windows()) {
        if (w.tid == tid) out.push_back(h);
    }
    return out;
}

std::vector<uint32_t> WindowAndDescendants(uint32_t hwnd) {
    std::lock_guard lock(g_lock);
    std::vector<uint32_t> out{hwnd};
    // Handles grow with creation, so one pass in handle order finds children after parents.
    for (const auto& [h, w] : Windows()) {
        // out grows during the pass: with 7 a child of 5 and 9 a child of 7, starting at 5 gives
        // {5}, {5, 7}, {5, 7, 9}.
        for (size_t i = 0; i < out.size(); ++i) {
            if (w.parent == out[i] && h != hwnd) {
                out.push_back(h);
                break;
            }
        }
    }
    return out;
}

void ClearWindows() {
    std::lock_guard lock(g_lock);
    Windows().clear();
}

bool AddClass(const WNDCLASSW& wndClass, const std::u16string& name) {
    std::lock_guard lock(g_lock);
    auto key = Folded(name);
    if (Classes().count(key)) return false;
    ClassRecord& record = Classes()[key];
    record.name = name;
    record.wndClass = wndClass;
    // Points at the record's own string, which stays put because map nodes don't move.
    record.wndClass.lpszClassName = record.name.c_str();
    record.wndClass.lpszMenuName = nullptr;  // menus are program tables, not class data
    return true;
}

bool RemoveClass(const std::u16string& name) {
    std::lock_guard lock(g_lock);
    return Classes().erase(Folded(name)) != 0;
}

bool FindClass(const std::u16string& name, WNDCLASSW& out) {
    std::lock_guard lock(g_lock);
    auto it = Classes().find(Folded(name));
    if (it == Classes().end()) return false;
    // The copied lpszClassName still points into the record, so it is valid only until the class
    // is removed.
    out = it->second.wndClass;
    return true;
}

void ClearClasses() {
    std::lock_guard lock(g_lock);
    Classes().clear();
}

}  // namespace ce::window
