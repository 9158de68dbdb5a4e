// The test bench of the monitor: a device in the test process with the install folder and a
// strings file whose texts name their keys ("text S01"), the monitor's state as its static
// initialisation leaves it, the log switched on, a stand-in grid window of `main` on a thread
// of its own that records the refresh notices, helpers that write the paired-device registry as
// the platform's stack does, and the monitor's log read back as messages.
#pragma once

#include "messages.h"
#include "monitor_state.h"
#include "shell_document.h"

#include "automation/stack_automation.h"
#include "support/device_files.h"
#include "tests/support/in_process_device.h"

#include <ce/types.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace monitortest {

inline constexpr WCHAR INSTALL_FOLDER[] = u"\\Program Files\\Sonvane";
inline constexpr WCHAR MONITOR_PROGRAM[] = u"\\Program Files\\Sonvane\\SVMonitor.exe";

// The service class identifiers as the stack names their keys (no braces).
inline constexpr char16_t HANDSFREE_ID[] = u"0000111E-0000-1000-8000-00805F9B34FB";
inline constexpr char16_t AUDIO_SINK_ID[] = u"0000110B-0000-1000-8000-00805F9B34FB";
inline constexpr char16_t HEADSET_ID[] = u"00001108-0000-1000-8000-00805F9B34FB";

// The class of device of a stereo headset (Audio/Video, wearable headset, audio and rendering
// services) and of a cellular phone.
inline constexpr DWORD COD_HEADSET = 0x240404;
inline constexpr DWORD COD_PHONE = 0x5A020C;

// One service key of a paired device.
struct PairedService {
    std::u16string id;    // the key name
    std::u16string name;  // "name"
    DWORD enabled = 1;    // "enabled"
};

// The text the fixture's strings file holds for a key ("text S01").
using sonvanetest::KeyNamedText;
using sonvanetest::ReadRegText;

// ---- the paired-device registry, as the platform's stack writes it ----
void PairDevice(const std::u16string& address, const std::u16string& name, DWORD classOfDevice,
                const std::vector<PairedService>& services);
// A value of any type and bytes under a device's key (or one of its service keys).
void WriteDeviceValue(const std::u16string& keyBelowDevices, const WCHAR* name, DWORD type,
                      const void* data, DWORD size);

// A window on its own thread, by default of class "Sonvane.mainWND" titled "Sonvane" as `main`'s
// grid window: every refresh notice (21225) it receives is recorded with its wParam.
class StandInGrid {
  public:
    explicit StandInGrid(const WCHAR* windowClass = MAIN_WND_CLASS);
    ~StandInGrid();
    StandInGrid(const StandInGrid&) = delete;
    StandInGrid& operator=(const StandInGrid&) = delete;

    HWND window() const { return window_; }
    std::vector<WPARAM> TakeNotices();

  private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    const WCHAR* class_;
    std::thread thread_;
    std::atomic<HWND> window_{nullptr};
    std::mutex lock_;
    std::vector<WPARAM> notices_;
};

class MonitorTest : public ::testing::Test {
  protected:
    explicit MonitorTest(const std::string& profile = "qvga") : device_(profile) {}
    void SetUp() override;
    void TearDown() override;

    // ---- files ----
    std::filesystem::path Host(const std::u16string& devicePath) const;
    std::string ReadHostFile(const std::u16string& devicePath) const;
    void WriteHostFile(const std::u16string& devicePath, const std::string& bytes) const;
    std::string ShellFileBytes() const;  // "shell.dat" as on disk
    void WriteSettings(const SettingsRecord& record) const;

    // ---- the telephony library ----
    // Copies a built library to "\Program Files\Sonvane\ParlinkDll.dll".
    void LayTelephonyLibrary(const char* builtLibrary) const;
    // The calls the loaded stand-in library recorded since the last take, one per entry.
    static std::vector<std::string> TakeLibraryCalls();
    // Sets what the loaded stand-in's NetworkInit answers.
    static void SetLibraryInitResult(int result);
    // Raises an event through the callback registered with the loaded stand-in.
    static bool RaiseLibraryEvent(DWORD code, const std::vector<BYTE>& payload);

    // ---- the Bluetooth stack and the sounds of the device ----
    // Puts a headset around the handheld, paired (so the stack writes its registry keys) and in
    // range unless told otherwise.
    void AddHeadset(uint64_t address, const std::u16string& name,
                    const std::vector<std::u16string>& services, bool inRange = true);
    handheld::StackStatus Stack();
    // The sizes of the sounds played on the device so far, oldest first.
    std::vector<uint64_t> SoundSizesPlayed();
    handheld::AutomationClient& Automation();

    // ---- device programs ----
    // Starts a built program as the device program at devicePath (a Linux process of this
    // device); its process id, or -1.
    static int StartDeviceProgram(const char* builtProgram, const std::u16string& devicePath);
    // Waits up to about ten seconds for the process to end; its exit code, or -1 when it did
    // not end (it is then killed).
    static int WaitForExit(int pid);

    // ---- the log ----
    // The messages written to "\SV_Monitor.txt" since the last call, without time and memory
    // figures; a message that holds line breaks stays one message.
    std::vector<std::string> TakeLog();

    handheld::InProcessDevice device_;
    handheld::AutomationClient automation_;
    size_t logConsumed_ = 0;
};

// A tick count tests set; installed with ce::SetTickSource(FakeTicks).
extern std::atomic<DWORD> g_FakeTickCount;
DWORD FakeTicks();

// Waits recorded instead of slept; installed with SetMonitorSleep(RecordSleep).
std::vector<DWORD> TakeSleeps();
void RecordSleep(DWORD milliseconds);

// The bytes of a document, for exact comparisons.
std::string DocumentBytes(const ShellDocument& document);
// A readable account of where two documents differ (the first few fields).
std::string DescribeDifference(const ShellDocument& expected, const ShellDocument& actual);

}  // namespace monitortest
