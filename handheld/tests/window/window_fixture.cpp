// Recording window procedure and window helpers for the window tests.
#include "window_fixture.h"

#include <ce/handheld.h>

#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace windowtest {

// Gives the window tests one message log per process and the helpers that fill it, pump messages
// and run a second process. Both window procedures here add to the log before the default
// handling, from whichever thread owns the window. The log is created on first use, and a forked
// child writes to its own copy.
Recorder& Recorded() {
    static Recorder recorder;
    return recorder;
}

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Recorded().Add(Seen{hwnd, msg, wParam, lParam});
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK QuitOnDestroyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return RecordingProc(hwnd, msg, wParam, lParam);
}

void RunThreadLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

void RegisterRecordingClass(const WCHAR* name, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

HWND MakeWindow(const WCHAR* title, DWORD style, HWND parent, const WCHAR* className, int x, int y,
                int w, int h) {
    return CreateWindowExW(0, className, title, style, x, y, w, h, parent, nullptr, nullptr,
                           nullptr);
}

void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

pid_t Child(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        // The child inherits the parent's client state through fork, so this must come before body
        // makes any window call. _exit then skips the exit handlers and static destructors copied
        // from the parent.
        ce::ResetWindowClient();
        _exit(body());
    }
    return pid;
}

namespace {

int CodeOf(int status) {
    // A child killed by signal 9 gives 109, so body results should stay below 100 to remain
    // distinct.
    return WIFEXITED(status) ? WEXITSTATUS(status)
                             : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int ExitCode(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return CodeOf(status);
}

int ExitCodeWhileHandlingSends(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        MSG msg;
        // Peeking lets messages sent from the child reach their window procedures, while
        // PM_NOREMOVE leaves posted ones queued for the test to read afterwards.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::yield();
    }
    return CodeOf(status);
}

HWND AwaitWindow(const WCHAR* className) {
    for (;;) {
        if (HWND found = FindWindowW(className, nullptr)) return found;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
}

}  // namespace windowtest
