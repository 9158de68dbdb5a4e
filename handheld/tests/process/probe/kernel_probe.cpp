// A device program for the tests of processes and waits, doing what its first word says:
//   exit N       WinMain returns N (decimal, may be negative) at once
//   wait NAME N  waits for the named event NAME (made manual-reset when new), then returns N
//   idle NAME    sits idle: one thread in a wait on an event of its own and the named event
//                NAME, one in a wait on NAME alone, the main thread with a hidden window of
//                class "probe.Idle" (and a timer an hour away) in GetMessageW; WM_CLOSE ends
//                it with 0
//   text         keeps a text of its own in a window of class "probe.Text": WM_SETTEXT,
//                WM_GETTEXT and WM_GETTEXTLENGTH as an edit field answers them; WM_COPYDATA
//                is sent straight back to the window in wParam (the count of bytes received is
//                the answer, -1 for bytes missing or a pointer to no bytes); WM_NOTIFY,
//                EM_GETSEL and WM_SETTINGCHANGE follow their pointers, and WM_APP answers how
//                many of those arrived; beside it a top-level tree view titled "probe.Tree";
//                WM_CLOSE ends it with 0
//   busy N       returns N while another thread is busy in the library: round after round of
//                short waits on an event of its own and the named event "probe.busy"
#include <ce/controls.h>
#include <ce/threads.h>
#include <ce/window.h>
#include <ce/wstring.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Words(const WCHAR* line) {
    std::vector<std::u16string> words;
    std::u16string word;
    for (const WCHAR* c = line; c != nullptr && *c != 0; ++c) {
        if (*c == u' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += *c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

int Number(const std::u16string& text) {
    return static_cast<int>(std::strtol(ce::ToUtf8(text).c_str(), nullptr, 10));
}

// A hidden top-level window of a class of its own.
HWND MakeWindow(const WCHAR* className, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

HANDLE g_named = nullptr;
HANDLE g_own = nullptr;

DWORD WINAPI WaitMixed(LPVOID) {
    HANDLE both[] = {g_own, g_named};
    return WaitForMultipleObjects(2, both, FALSE, INFINITE);
}

DWORD WINAPI WaitNamed(LPVOID) {
    return WaitForSingleObject(g_named, INFINITE);
}

// Each round adds the thread to the library's waiters and takes it off again.
DWORD WINAPI WaitRounds(LPVOID started) {
    HANDLE both[] = {g_own, g_named};
    for (;;) {
        WaitForMultipleObjects(2, both, FALSE, 1);
        SetEvent(started);
    }
}

int Busy(int code) {
    g_named = CreateEventW(nullptr, TRUE, FALSE, u"probe.busy");
    g_own = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_named == nullptr || g_own == nullptr || started == nullptr) return 3;
    CreateThread(nullptr, 0, WaitRounds, started, 0, nullptr);
    WaitForSingleObject(started, INFINITE);
    return code;
}

LRESULT CALLBACK IdleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

int Idle(const std::u16string& name) {
    g_named = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    g_own = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_named == nullptr || g_own == nullptr) return 3;
    CreateThread(nullptr, 0, WaitMixed, nullptr, 0, nullptr);
    CreateThread(nullptr, 0, WaitNamed, nullptr, 0, nullptr);
    HWND window = MakeWindow(u"probe.Idle", IdleProc);
    if (window == nullptr) return 4;
    // A timer far away, as programs keep: the loop sleeps until it is due.
    SetTimer(window, 1, 3600 * 1000, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

std::u16string g_text;
int g_pointerMessages = 0;

LRESULT CALLBACK TextProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SETTEXT:
            g_text = reinterpret_cast<LPCWSTR>(lParam);
            return TRUE;
        case WM_GETTEXT: {
            if (wParam <= 0) return 0;
            size_t n = std::min(g_text.size(), static_cast<size_t>(wParam) - 1);
            g_text.copy(reinterpret_cast<LPWSTR>(lParam), n);
            reinterpret_cast<LPWSTR>(lParam)[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(g_text.size());
        case WM_COPYDATA: {
            auto* copy = reinterpret_cast<COPYDATASTRUCT*>(lParam);
            if (copy == nullptr || (copy->cbData == 0) != (copy->lpData == nullptr)) return -1;
            SendMessageW(reinterpret_cast<HWND>(wParam), WM_COPYDATA,
                         reinterpret_cast<WPARAM>(hwnd), lParam);
            return static_cast<LRESULT>(copy->cbData);
        }
        case WM_NOTIFY:
            ++g_pointerMessages;
            return static_cast<LRESULT>(reinterpret_cast<const NMHDR*>(lParam)->code);
        case EM_GETSEL:
            ++g_pointerMessages;
            if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = 0;
            if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = 0;
            return 0;
        case WM_SETTINGCHANGE:
            ++g_pointerMessages;
            return lParam == 0 ? 0 : reinterpret_cast<LPCWSTR>(lParam)[0];
        case WM_APP:
            return g_pointerMessages;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

int Text() {
    if (MakeWindow(u"probe.Text", TextProc) == nullptr) return 4;
    if (CreateWindowExW(0, WC_TREEVIEW, u"probe.Tree", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                        nullptr) == nullptr) {
        return 5;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    std::vector<std::u16string> words = Words(commandLine);
    if (words.size() == 2 && words[0] == u"exit") return Number(words[1]);
    if (words.size() == 3 && words[0] == u"wait") {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, words[1].c_str());
        if (event == nullptr || WaitForSingleObject(event, INFINITE) != WAIT_OBJECT_0) return 2;
        return Number(words[2]);
    }
    if (words.size() == 2 && words[0] == u"idle") return Idle(words[1]);
    if (words.size() == 1 && words[0] == u"text") return Text();
    if (words.size() == 2 && words[0] == u"busy") return Busy(Number(words[1]));
    return 1;
}
