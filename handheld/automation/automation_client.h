// The automation side of the device socket, used by the handheld command and by tests to
// drive and inspect a running device: one connection, requests answered in order. Unlike a
// program's thread it never owns windows, so nothing is ever sent to it.
#pragma once

#include "protocol/codec.h"
#include "protocol/screen_image_layout.h"

#include <cstddef>
#include <cstdint>

#include <string>
#include <string_view>
#include <vector>

namespace handheld {

struct WindowSummary {
    uint32_t hwnd;
    std::u16string className;
    std::u16string title;
    int pid;
    proto::WireRect rect;  // on the screen
    bool visible;
    uint32_t parent;
};

struct ProcessSummary {
    int pid;
    std::u16string program;
    bool startedByDevice;
    std::u16string args;
};

// The programs a stop ended (server/device_stop.h): the counts are exact, the lists may be
// shorter (the report holds proto::kMaxReportedProcesses of each).
struct StopOutcome {
    std::vector<int> closed;  // ended when asked to close
    std::vector<int> killed;  // still running when the grace was over
    uint32_t closedCount = 0;
    uint32_t killedCount = 0;
};

// A read-only mapping of the device's screen image; unmapped when it goes. The pixels change
// under it as the server composites; header().frame counts the composites.
class ScreenMapping {
  public:
    ScreenMapping() = default;
    ~ScreenMapping();
    ScreenMapping(ScreenMapping&& other) noexcept;
    ScreenMapping& operator=(ScreenMapping&& other) noexcept;
    ScreenMapping(const ScreenMapping&) = delete;
    ScreenMapping& operator=(const ScreenMapping&) = delete;

    bool mapped() const { return address_ != nullptr; }
    const proto::ScreenImageHeader& header() const {
        return *static_cast<const proto::ScreenImageHeader*>(address_);
    }
    // 32-bit BGRX, top row first, stride() bytes per row.
    const uint8_t* pixels() const {
        return static_cast<const uint8_t*>(address_) + proto::kScreenPixelsOffset;
    }
    int width() const { return static_cast<int>(header().width); }
    int height() const { return static_cast<int>(header().height); }
    int stride() const { return static_cast<int>(header().stride); }

    // Takes over a mapping (used by AutomationClient::MapScreen).
    void Adopt(const void* address, size_t length);
    void Reset();

  private:
    const void* address_ = nullptr;
    size_t length_ = 0;
};

class AutomationClient {
  public:
    AutomationClient() = default;
    ~AutomationClient();
    AutomationClient(const AutomationClient&) = delete;
    AutomationClient& operator=(const AutomationClient&) = delete;

    // Connects to the server of the device root; false with a message when none answers.
    bool Connect(const std::string& deviceRoot, std::string& error);
    // For tests of what the device refuses its programs: connects announced as the device
    // program at that device path instead of as the automation endpoint.
    bool ConnectAsProgram(const std::string& deviceRoot, std::u16string_view program,
                          std::string& error);
    bool connected() const { return fd_ >= 0; }
    // The device server's process id, from the socket's credentials; 0 when not connected.
    int ServerPid() const;
    // Whether the server has closed its end of the connection (it stopped or died), waiting up
    // to waitMs for it; notices waiting unread do not count.
    bool ServerGone(int waitMs = 0) const;

    std::vector<WindowSummary> Windows();
    std::vector<ProcessSummary> Processes();
    // The first top-level window of the class (and title, when given), or 0.
    uint32_t FindWindow(const std::u16string& className, const std::u16string* title);
    bool SendInput(proto::InputKind kind, int x, int y, uint32_t code);
    // Starts a device program; its pid, or 0 with the platform error number.
    int Start(const std::u16string& program, const std::u16string& args, uint32_t& error);

    // RegisterWindowMessageW on the device: the message's number (0xC000-0xFFFF), or 0.
    uint32_t RegisterMessage(std::u16string_view name);
    // SendMessageW to a device window; false when the server is gone. result: the window's
    // answer, or an error number.
    bool SendMessage(uint32_t hwnd, uint32_t msg, int64_t wParam, int64_t lParam,
                     proto::Result& result);
    // Moves the focus to hwnd; false when the server is gone.
    bool SetFocus(uint32_t hwnd);
    // Says that bar is the soft-key bar of owner (shown with it when wanted), as a program's
    // SHCreateMenuBar does; the device takes it only from the connection that made the bar.
    // false when the server is gone; result: 1, or 0 and the error number.
    bool SetMenuBarOwner(uint32_t bar, uint32_t owner, bool wanted, proto::Result& result);
    // How many threads wait on the named event now; false when the server is gone.
    bool EventWaiters(std::u16string_view name, size_t& count);
    // The Bluetooth radio's mode (BthGetMode) and switching it (BthSetMode): value and error as
    // the stack answers; false when the server is gone.
    bool RadioMode(proto::Result& mode);
    bool SetRadioMode(uint32_t mode, proto::Result& result);

    // The fault plan (server/fault_plan.h): the next `count` calls of (area, operation) fail
    // with error (count 0: every call until cleared). 0 when the server took it, else the
    // platform error number (ERROR_BROKEN_PIPE when the server is gone).
    uint32_t SetFault(std::string_view area, std::string_view operation, uint32_t error,
                      uint32_t count);
    // Clears the faults of one area, or of every area when area is empty.
    uint32_t ClearFaults(std::string_view area);

    // Stops the device: its programs get graceMs to close before the rest are killed, and the
    // server ends once it has answered. False when the server is gone or refused the grace.
    bool StopDevice(uint32_t graceMs, StopOutcome& outcome);

    // Maps the device's screen image read-only; false with a message when the server has none
    // or sends something that is not one.
    bool MapScreen(ScreenMapping& out, std::string& error);

  private:
    // The phone's and the stack's typed calls live in their own files (phone_automation.h,
    // stack_automation.h) but build frames through the same private requests.
    friend class PhoneAutomation;
    friend struct StackRequests;

    // Every request goes through these, so that only this class builds frames: a request and
    // its answer, of the type its catalogue row names; false when the server is gone or
    // refused it.
    template <proto::MessageId Id>
    requires proto::kIsRequest<Id>
    bool Request(const typename proto::PayloadOf<Id>::Type& payload, proto::AnswerOf<Id>& answer) {
        uint32_t seq = ++seq_;
        proto::Frame frame;
        return RequestPacket(proto::Pack<Id>(seq, payload), seq, frame) &&
               proto::ReadAnswer<Id>(frame, answer);
    }
    // A request answered by a Result; false when the server is gone.
    template <proto::MessageId Id>
    requires(proto::kAnswerOf<Id> == proto::MessageId::Result) bool RequestResult(
        const typename proto::PayloadOf<Id>::Type& payload, proto::Result& result) {
        return Request<Id>(payload, result);
    }

    bool Greet(const std::string& deviceRoot, const std::u16string_view* program,
               std::string& error);
    bool RequestPacket(const proto::Packet& packet, uint32_t seq, proto::Frame& answer);
    int fd_ = -1;
    uint32_t seq_ = 0;
};

}  // namespace handheld
