// Shared pieces of the window tests: an in-process device per test, a window procedure that
// records every message it gets, and helpers that create windows of a recording class.
#pragma once

#include "tests/support/in_process_device.h"

#include <ce/window.h>

#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <vector>

namespace windowtest {

struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen&) const = default;
};

// Messages recorded by RecordingProc (all threads), and what WM_CREATE's parameter was.
class Recorder {
  public:
    void Add(const Seen& seen) {
        std::lock_guard lock(lock_);
        seen_.push_back(seen);
    }
    std::vector<Seen> Take() {
        std::lock_guard lock(lock_);
        return std::exchange(seen_, {});
    }
    // Only the listed messages, in order.
    std::vector<Seen> Take(std::initializer_list<UINT> wanted) {
        std::vector<Seen> out;
        for (const Seen& s : Take()) {
            for (UINT w : wanted) {
                if (s.msg == w) out.push_back(s);
            }
        }
        return out;
    }

  private:
    std::mutex lock_;
    std::vector<Seen> seen_;
};
Recorder& Recorded();

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Records too, and ends the thread's loop when the window is destroyed ("RecQuit" class).
LRESULT CALLBACK QuitOnDestroyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A message loop until WM_QUIT.
void RunThreadLoop();

// Registers the recording class (name "Rec") once per device.
void RegisterRecordingClass(const WCHAR* name = u"Rec", WNDPROC proc = RecordingProc);
HWND MakeWindow(const WCHAR* title, DWORD style = WS_VISIBLE, HWND parent = nullptr,
                const WCHAR* className = u"Rec", int x = 0, int y = 30, int w = 100, int h = 100);
// Runs every message that is ready without waiting.
void Drain();

// ---- a second device process (the child of a fork, with its own connection)
// Runs body in a child process that has left this process's windows and connection behind;
// the child's exit code is body's result.
pid_t Child(const std::function<int()>& body);
// The child's exit code (100 + the signal for one that was killed).
int ExitCode(pid_t pid);
// Waits for the child while still handling the messages it sends: a child may make its own
// request only after this process got its answer.
int ExitCodeWhileHandlingSends(pid_t pid);
// The first window of the class, once some process has made one.
HWND AwaitWindow(const WCHAR* className);

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        Recorded().Take();
        RegisterRecordingClass();
        RegisterRecordingClass(u"RecQuit", QuitOnDestroyProc);
    }
    void TearDown() override { Recorded().Take(); }
    handheld::InProcessDevice device_;
};

}  // namespace windowtest
