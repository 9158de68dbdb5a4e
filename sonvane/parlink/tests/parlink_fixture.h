// Shared pieces of the telephony library's tests: a device per test into which a fresh copy of
// ParlinkDll.dll is laid and loaded as the monitor loads it, the 32 exports bound by name, the
// library's clock and waiting times under the test's control, a callback that records every
// event, and the library's log read back line by line.
#pragma once

#include "automation/automation_client.h"
#include "automation/phone_automation.h"
#include "parlink.h"
#include "parlink_test_hooks.h"
#include "tests/support/in_process_device.h"

#include <ce/module.h>
#include <ce/tapi.h>
#include <ce/types.h>
#include <ce/wstring.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace parlinktest {

// The 32 exports, in the alphabetical order of their names (their ordinals 1 to 32).
#define PARLINK_EXPORT_NAMES(X) \
    X(CheckNetworkEvent)        \
    X(DebugMode)                \
    X(GetGeneralInfo)           \
    X(GetLibVersion)            \
    X(GetMuteStatus)            \
    X(GetNetworkOperator)       \
    X(GetNetworkSignal)         \
    X(GetOSMajorVersion)        \
    X(GetRadioStatus)           \
    X(GetRegisterStatus)        \
    X(KillProcess)              \
    X(NetworkAnswerCall)        \
    X(NetworkDeinit)            \
    X(NetworkDialData)          \
    X(NetworkDialNumber)        \
    X(NetworkDropCall)          \
    X(NetworkDropSwapCall)      \
    X(NetworkGetCallState)      \
    X(NetworkHoldCall)          \
    X(NetworkInit)              \
    X(NetworkRedirectCall)      \
    X(NetworkSwapCall)          \
    X(NetworkTransferCall)      \
    X(NetworkTransmitDTMF)      \
    X(NetworkUnholdCall)        \
    X(SendData)                 \
    X(SendSMS)                  \
    X(SetMuteStatus)            \
    X(SetNetworkEventCallback)  \
    X(SetRadioStatus)           \
    X(SetRegisterStatus)        \
    X(ToggleSpeakerphone)

// The exports of one loaded copy, called as lib.NetworkInit(...).
struct ParlinkExports {
#define PARLINK_DECLARE_SLOT(name) decltype(&::name) name = nullptr;
    PARLINK_EXPORT_NAMES(PARLINK_DECLARE_SLOT)
#undef PARLINK_DECLARE_SLOT
};

inline constexpr WCHAR kLibraryPath[] = u"\\Program Files\\Sonvane\\ParlinkDll.dll";

// One event as the consumer's callback received it.
struct Event {
    DWORD code = 0;
    std::vector<BYTE> payload;
    bool operator==(const Event&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Event& event);

// The recording callback: every event in order. A test may give it something to do inside the
// event (call an export, as the monitor's handler does).
void RecordEvent(DWORD code, BYTE* payload, DWORD size);
std::vector<Event> RecordedEvents();
void ClearRecordedEvents();
void DuringEvent(std::function<void(const Event&)> action);
// Waits (at most a few seconds) until the callback has received count events in all.
bool AwaitEvents(size_t count);
// Waits (10 s at most) until an event equal to wanted has been recorded.
bool AwaitEvent(const Event& wanted);

// An event as a table row: the code and its payload (a caller id gets its terminating zero).
Event Ev(DWORD code);
Event Ev(DWORD code, std::vector<BYTE> payload);
Event CallerIdEvent(DWORD code, const std::string& number);

// The library's calls as the phone knows them: the other party's number of the call in each
// slot ("" when empty, "?" for a call the phone does not know), and the network state.
struct LineView {
    std::string active;
    std::string held;
    std::string offering;
    DWORD state = 0;
    bool operator==(const LineView&) const = default;
};
std::ostream& operator<<(std::ostream& out, const LineView& view);

// The library's tick count and local time, as the test sets them.
void SetTicks(DWORD ticks);
void SetLocalTime(WORD hour, WORD minute, WORD second);

class ParlinkTest : public ::testing::Test {
  protected:
    // profileLines: more device.ini lines after the profile's own (phone lines, OS version).
    explicit ParlinkTest(const std::string& profile = "qvga", const std::string& profileLines = "")
        : device_(profile, profileLines) {}
    void SetUp() override;
    void TearDown() override;

    // Lays the built library into the device and loads it; binds every export by name.
    void LoadLibrary();
    // Stops the line when it runs, unloads the library and checks that it is gone.
    void UnloadLibrary();
    void SetTiming(const ParlinkTiming& timing);
    // Registers the recording callback and starts the line; the phone rings only when told.
    void StartLine();
    // Waits until the library shows these call slots and this network state.
    bool AwaitCallState(DWORD slots, DWORD state);
    LineView CurrentLineView();
    // Waits until the library's calls are these; false (after a few seconds) when they do not
    // become so.
    bool AwaitLineView(const LineView& expected);
    // Waits until the log holds this line (without its time stamp).
    bool AwaitLogLine(const std::string& line) const;
    // The library's network state (NETWORK_STATE_), its call slots, and the NETWORK_CALL_ bits
    // NetworkGetCallState reports.
    ParlinkLineState LineState();
    DWORD NetworkState() { return LineState().networkState; }
    DWORD CallSlots();

    // The lines of "\parlinkdll.txt" with their time stamps cut off; and the whole text.
    std::vector<std::string> LogLines() const;
    std::string LogText() const;
    void ClearLog() const;

    handheld::InProcessDevice device_;
    handheld::AutomationClient automation_;
    handheld::PhoneAutomation phone_{automation_};
    HMODULE library_ = nullptr;
    ParlinkExports lib;
};

// The timing the tests run with: the fake clock and short waits.
ParlinkTiming TestTiming();

}  // namespace parlinktest
