// AutomationClient: requests of the handheld command and the tests.
#include "automation/automation_client.h"

#include "protocol/transport.h"

#include <ce/types.h>
#include <ce/wstring.h>

#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace handheld {

using proto::MessageId;

// The mapping belongs to exactly one object, and its destructor unmaps it. Pointers from header()
// or pixels() are therefore valid only while that object still holds the mapping.
ScreenMapping::~ScreenMapping() {
    Reset();
}

// Empties the source, or both destructors would unmap the same range.
ScreenMapping::ScreenMapping(ScreenMapping&& other) noexcept
    : address_(other.address_), length_(other.length_) {
    other.address_ = nullptr;
    other.length_ = 0;
}

ScreenMapping& ScreenMapping::operator=(ScreenMapping&& other) noexcept {
    // Without this test a self-move would unmap the image and then keep nothing.
    if (this != &other) {
        Reset();
        address_ = other.address_;
        length_ = other.length_;
        other.address_ = nullptr;
        other.length_ = 0;
    }
    return *this;
}

// From here on this object unmaps the range, so address must come from a successful mmap and
// length must be the one given to it. MAP_FAILED is not null and would count as mapped.
void ScreenMapping::Adopt(const void* address, size_t length) {
    Reset();
    address_ = address;
    length_ = length;
}

// Clearing the address makes a second call harmless, for example a Reset followed by the
// destructor.
void ScreenMapping::Reset() {
    if (address_ != nullptr) munmap(const_cast<void*>(address_), length_);
    address_ = nullptr;
    length_ = 0;
}

AutomationClient::~AutomationClient() {
    if (fd_ >= 0) close(fd_);
}

// No program name makes Greet announce the automation endpoint.
bool AutomationClient::Connect(const std::string& deviceRoot, std::string& error) {
    return Greet(deviceRoot, nullptr, error);
}

bool AutomationClient::ConnectAsProgram(const std::string& deviceRoot, std::u16string_view program,
                                        std::string& error) {
    return Greet(deviceRoot, &program, error);
}

// Opens the socket and introduces this side with Hello, before any other request. Only the arrival
// of an answer is required; its value is not looked at.
bool AutomationClient::Greet(const std::string& deviceRoot, const std::u16string_view* program,
                             std::string& error) {
    fd_ = proto::ConnectToDevice(deviceRoot);
    if (fd_ < 0) {
        error =
            "no device server at " + proto::SocketPath(deviceRoot) + ": " + std::strerror(errno);
        return false;
    }
    auto hello = proto::Zeroed<proto::Hello>();
    // On Linux the process id is also the thread id of the main thread.
    hello.threadId = static_cast<int32_t>(getpid());
    hello.automation = program == nullptr ? 1 : 0;
    if (program != nullptr) proto::SetText(hello.program, *program);
    proto::Result answer{};
    if (!Request<MessageId::Hello>(hello, answer)) {
        error = "the device server did not answer";
        // Setting fd_ back to -1 makes connected() false and lets later requests fail at once
        // instead of using a closed descriptor.
        close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

// The kernel supplies the peer's credentials for the connected socket, so no request to the server
// is needed and this works even when it is not answering.
int AutomationClient::ServerPid() const {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (fd_ < 0 || getsockopt(fd_, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return 0;
    return credentials.pid;
}

bool AutomationClient::ServerGone(int waitMs) const {
    if (fd_ < 0) return true;
    // The end of the connection, not data: notices the server sends to every connection (a
    // window gone) may be waiting unread.
    pollfd watched{fd_, POLLRDHUP, 0};
    // A timeout makes poll return 0, which means the server is still there. With waitMs 0 the call
    // returns immediately.
    return poll(&watched, 1, waitMs) != 0 &&
           (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool AutomationClient::StopDevice(uint32_t graceMs, StopOutcome& outcome) {
    auto request = proto::Zeroed<proto::StopDevice>();
    request.graceMs = graceMs;
    proto::StopReport report{};
    if (!Request<MessageId::StopDevice>(request, report)) return false;
    outcome.closedCount = report.closedCount;
    outcome.killedCount = report.killedCount;
    // The count can exceed the array in the report, so the copy stops at kMaxReportedProcesses
    // while closedCount keeps the full number. The same holds for killed below.
    outcome.closed.assign(
        report.closed, report.closed + std::min(report.closedCount, proto::kMaxReportedProcesses));
    outcome.killed.assign(
        report.killed, report.killed + std::min(report.killedCount, proto::kMaxReportedProcesses));
    return true;
}

// Sends one request and waits for the frame that carries its number. Frames with other numbers are
// read and dropped, so nothing the server sends unasked can be taken for the answer. An
// unconnected client fails here, which covers every request built on it.
bool AutomationClient::RequestPacket(const proto::Packet& packet, uint32_t seq,
                                     proto::Frame& answer) {
    if (fd_ < 0 || !proto::SendPacket(fd_, packet)) return false;
    for (;;) {
        if (proto::ReceiveFrame(fd_, proto::Toward::Client, answer, true) !=
            proto::ReceiveStatus::kFrame)
            return false;
        if (answer.header.seq == seq) return true;
        // Window notices are of no interest here.
    }
}

// Asks for one window per request, counting the index up until the server says none exists there.
// The list is therefore not a snapshot of one moment, and a connection lost midway ends it early
// without a sign; ServerGone can tell the two apart.
std::vector<WindowSummary> AutomationClient::Windows() {
    std::vector<WindowSummary> list;
    for (uint32_t index = 0;; ++index) {
        auto at = proto::Zeroed<proto::ListAt>();
        at.index = index;
        proto::WindowInfo info{};
        if (!Request<MessageId::ListWindow>(at, info) || !info.exists) break;
        list.push_back(WindowSummary{info.hwnd, proto::GetText(info.className),
                                     proto::GetText(info.title), info.pid, info.screenRect,
                                     info.visible != 0, info.parent});
    }
    return list;
}

// Works index by index like Windows, with the same limits: a short or empty list may also mean
// that the connection was lost.
std::vector<ProcessSummary> AutomationClient::Processes() {
    std::vector<ProcessSummary> list;
    for (uint32_t index = 0;; ++index) {
        auto at = proto::Zeroed<proto::ListAt>();
        at.index = index;
        proto::ProcessEntry entry{};
        if (!Request<MessageId::ListProcess>(at, entry) || !entry.exists) break;
        list.push_back(ProcessSummary{entry.pid, proto::GetText(entry.program),
                                      entry.startedByDevice != 0, proto::GetText(entry.args)});
    }
    return list;
}

// Returns 0 both when no window matches and when the server is gone.
uint32_t AutomationClient::FindWindow(const std::u16string& className,
                                      const std::u16string* title) {
    auto request = proto::Zeroed<proto::FindWindow>();
    proto::SetText(request.className, className);
    // Keeps "any title" (null) apart from a search for a window whose title is empty.
    request.titleGiven = title != nullptr;
    if (title) proto::SetText(request.title, *title);
    proto::Result result{};
    if (!RequestResult<MessageId::FindWindow>(request, result)) return 0;
    return static_cast<uint32_t>(result.value);
}

// True means only that the server answered; the content of its result is dropped.
bool AutomationClient::SendInput(proto::InputKind kind, int x, int y, uint32_t code) {
    auto input = proto::Zeroed<proto::Input>();
    input.kind = kind;
    input.x = x;
    input.y = y;
    input.code = code;
    proto::Result result{};
    return RequestResult<MessageId::Input>(input, result);
}

int AutomationClient::Start(const std::u16string& program, const std::u16string& args,
                            uint32_t& error) {
    auto spawn = proto::Zeroed<proto::Spawn>();
    // Checked before sending, so that a path or argument text too long for its field is refused
    // rather than sent in part.
    if (!proto::Fits(spawn.program, program) || !proto::Fits(spawn.args, args)) {
        error = ERROR_INVALID_PARAMETER;
        return 0;
    }
    proto::SetText(spawn.program, program);
    proto::SetText(spawn.args, args);
    proto::Spawned spawned{};
    if (!Request<MessageId::Spawn>(spawn, spawned)) {
        // No answer at all is reported as a broken pipe, which separates a lost server from an
        // error the server itself gives below.
        error = ERROR_BROKEN_PIPE;
        return 0;
    }
    error = spawned.error;
    return spawned.pid;
}

// Zero covers three cases: a name too long for the field, a lost server, and a zero from the
// server itself.
uint32_t AutomationClient::RegisterMessage(std::u16string_view name) {
    auto request = proto::Zeroed<proto::RegisterMessage>();
    if (!proto::Fits(request.name, name)) return 0;
    proto::SetText(request.name, name);
    proto::Result result{};
    if (!RequestResult<MessageId::RegisterMessage>(request, result)) return 0;
    return static_cast<uint32_t>(result.value);
}

bool AutomationClient::SendMessage(uint32_t hwnd, uint32_t msg, int64_t wParam, int64_t lParam,
                                   proto::Result& result) {
    auto request = proto::Zeroed<proto::SendMessage>();
    request.hwnd = hwnd;
    request.msg = msg;
    request.wParam = wParam;
    request.lParam = lParam;
    return RequestResult<MessageId::SendMessage>(request, result);
}

// Focus is one operation of the more general SetInputState request, chosen by op. As with
// SendInput, the result's value is not passed on.
bool AutomationClient::SetFocus(uint32_t hwnd) {
    auto request = proto::Zeroed<proto::SetInputState>();
    request.op = proto::kSetFocus;
    request.hwnd = hwnd;
    proto::Result result{};
    return RequestResult<MessageId::SetInputState>(request, result);
}

bool AutomationClient::SetMenuBarOwner(uint32_t bar, uint32_t owner, bool wanted,
                                       proto::Result& result) {
    auto request = proto::Zeroed<proto::MenuBarOwner>();
    request.bar = bar;
    request.owner = owner;
    request.wanted = wanted ? 1 : 0;
    return RequestResult<MessageId::MenuBarOwner>(request, result);
}

// Sets count only when it returns true. A name too long for the field also gives false, without
// asking the server.
bool AutomationClient::EventWaiters(std::u16string_view name, size_t& count) {
    auto query = proto::Zeroed<proto::EventQuery>();
    if (!proto::Fits(query.name, name)) return false;
    proto::SetText(query.name, name);
    proto::Result result{};
    if (!RequestResult<MessageId::EventQuery>(query, result)) return false;
    count = static_cast<size_t>(result.value);
    return true;
}

bool AutomationClient::RadioMode(proto::Result& mode) {
    return RequestResult<MessageId::BthGetMode>(proto::Zeroed<proto::Empty>(), mode);
}

bool AutomationClient::SetRadioMode(uint32_t mode, proto::Result& result) {
    auto request = proto::Zeroed<proto::BthMode>();
    request.mode = mode;
    return RequestResult<MessageId::BthSetMode>(request, result);
}

// The texts are converted to UTF-16 first because the limits apply to the fields as sent. The
// number returned comes either from here (a text too long, no answer) or from the server.
uint32_t AutomationClient::SetFault(std::string_view area, std::string_view operation,
                                    uint32_t error, uint32_t count) {
    auto fault = proto::Zeroed<proto::SetFault>();
    std::u16string areaText = ce::FromUtf8(area);
    std::u16string operationText = ce::FromUtf8(operation);
    if (!proto::Fits(fault.area, areaText) || !proto::Fits(fault.operation, operationText)) {
        return ERROR_INVALID_PARAMETER;
    }
    proto::SetText(fault.area, areaText);
    proto::SetText(fault.operation, operationText);
    fault.error = error;
    fault.count = count;
    proto::Result result{};
    if (!RequestResult<MessageId::SetFault>(fault, result)) return ERROR_BROKEN_PIPE;
    return result.error;
}

// Goes through SetFault with error and count 0, so the same length limit and the same returned
// numbers apply.
uint32_t AutomationClient::ClearFaults(std::string_view area) {
    return SetFault(area, "", 0, 0);
}

// Does not use Request because the answer brings a file descriptor along with its frame. The steps
// are: match the answer, check the file's size, map it, then compare the header. out changes only
// on success.
bool AutomationClient::MapScreen(ScreenMapping& out, std::string& error) {
    if (fd_ < 0) {
        error = "not connected to a device";
        return false;
    }
    // Takes its number from the counter that Request uses, so answers stay unique on the
    // connection.
    uint32_t seq = ++seq_;
    if (!proto::SendPacket(fd_,
                           proto::Pack<MessageId::MapScreen>(seq, proto::Zeroed<proto::Empty>()))) {
        error = "the device server is gone";
        return false;
    }
    proto::Frame answer;
    int fd = -1;
    for (;;) {
        if (proto::ReceiveFrame(fd_, proto::Toward::Client, answer, true, &fd) !=
            proto::ReceiveStatus::kFrame) {
            error = "the device server is gone";
            return false;
        }
        if (answer.header.seq == seq) break;
        // A descriptor that came with a skipped frame is closed here; kept, it would leak or pass
        // for the one belonging to the answer.
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    // Both are needed: the right kind of answer and a descriptor. One that arrived with another
    // kind of answer still has to be closed.
    if (answer.Id() != MessageId::ScreenMapped || fd < 0) {
        if (fd >= 0) close(fd);
        error = "the device has no screen image";
        return false;
    }
    const auto& mapped = answer.As<proto::ScreenMapped>();
    size_t needed = proto::ScreenImageSize(static_cast<uint32_t>(mapped.stride),
                                           static_cast<uint32_t>(mapped.height));
    struct stat info {};
    void* address = MAP_FAILED;
    // The size is checked before mapping because touching pages beyond the end of a file raises
    // SIGBUS. The test for a negative size comes before the cast, which would turn it into a huge
    // number. A file that is too small leaves address at MAP_FAILED and shares the error below
    // with a failed mmap.
    if (fstat(fd, &info) == 0 && info.st_size >= 0 && static_cast<size_t>(info.st_size) >= needed) {
        // MAP_SHARED lets the server's later drawing show through this mapping.
        address = mmap(nullptr, needed, PROT_READ, MAP_SHARED, fd, 0);
    }
    // The mapping stays valid without the descriptor, so it is closed on success and failure
    // alike.
    close(fd);
    if (address == MAP_FAILED) {
        error = "the screen image is smaller than its size says";
        return false;
    }
    // A local owner unmaps the image if the header check below returns early.
    ScreenMapping mapping;
    mapping.Adopt(address, needed);
    const auto& header = mapping.header();
    // The mapped length was computed from the answer's stride and height, while readers take
    // theirs from the header. If the two differed, walking the rows could leave the mapping.
    if (header.magic != proto::kScreenMagic ||
        header.width != static_cast<uint32_t>(mapped.width) ||
        header.height != static_cast<uint32_t>(mapped.height) ||
        header.stride != static_cast<uint32_t>(mapped.stride)) {
        error = "the screen image's header does not match its answer";
        return false;
    }
    // The move also unmaps whatever image out held before.
    out = std::move(mapping);
    return true;
}

}  // namespace handheld
