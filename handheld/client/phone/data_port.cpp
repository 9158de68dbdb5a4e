// A call's data port in this process: lineGetID "comm/datamodem" asks the modem for the port's
// socket and makes it a stream device of the handle table, which ReadFile, WriteFile and
// CloseHandle serve; the serial functions (GetCommState, SetCommTimeouts, SetCommMask,
// WaitCommEvent, ...) act on its settings and events. The other end of the socket is the remote
// side of the call, kept by the modem.
//
// A thread blocked in ReadFile or WaitCommEvent also watches a wake-up pipe of the port, so that
// CloseHandle (from any thread) and SetCommMask release it at once.
#include <ce/comm.h>
#include <ce/files.h>
#include <ce/tapi.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "kernel/stream_device.h"
#include "phone/line_records.h"
#include "phone/modem_link.h"

namespace ce::phone {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kWaitForever = 0xFFFFFFFF;

class DataPortHandle : public kernel::StreamHandle {
  public:
    explicit DataPortHandle(int socket) : socket_(socket) {
        if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
        dcb_.DCBlength = sizeof(DCB);
        dcb_.BaudRate = CBR_9600;
        dcb_.fBinary = 1;
        dcb_.ByteSize = 8;
        dcb_.Parity = NOPARITY;
        dcb_.StopBits = ONESTOPBIT;
    }
    ~DataPortHandle() override {
        close(socket_);
        if (wake_[0] >= 0) close(wake_[0]);
        if (wake_[1] >= 0) close(wake_[1]);
    }

    // CloseHandle took the port out of the table: waits end at once and the port is done.
    void Closed() override {
        {
            std::lock_guard<std::mutex> lock(lock_);
            closed_ = true;
        }
        Wake();
    }

    BOOL Read(void* buffer, DWORD size, DWORD* done) override {
        *done = 0;
        COMMTIMEOUTS t = Timeouts();
        const bool atOnce = t.ReadIntervalTimeout == MAXDWORD &&
                            t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0;
        const bool noTimeouts = t.ReadIntervalTimeout == 0 && t.ReadTotalTimeoutMultiplier == 0 &&
                                t.ReadTotalTimeoutConstant == 0;
        // What the time-outs allow in all; with none set, until the first bytes come.
        uint64_t total = uint64_t{t.ReadTotalTimeoutMultiplier} * size + t.ReadTotalTimeoutConstant;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(total);
        auto* out = static_cast<unsigned char*>(buffer);
        while (*done < size) {
            ssize_t got = recv(socket_, out + *done, size - *done, MSG_DONTWAIT);
            if (got > 0) {
                *done += static_cast<DWORD>(got);
                if (noTimeouts) break;
                continue;
            }
            if (got == 0) return *done > 0 ? TRUE : Fail(ERROR_BROKEN_PIPE);  // the call ended
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return Fail(ERROR_BROKEN_PIPE);
            if (atOnce) break;
            DWORD wait = kWaitForever;
            if (!noTimeouts) {
                auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) break;
                wait = static_cast<DWORD>(left);
            }
            if (!Await(POLLIN, wait)) return IsClosed() ? Fail(ERROR_INVALID_HANDLE) : TRUE;
        }
        return TRUE;
    }

    BOOL Write(const void* buffer, DWORD size, DWORD* done) override {
        *done = 0;
        COMMTIMEOUTS t = Timeouts();
        uint64_t total =
            uint64_t{t.WriteTotalTimeoutMultiplier} * size + t.WriteTotalTimeoutConstant;
        const bool limited = total != 0;
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(total);
        const auto* in = static_cast<const unsigned char*>(buffer);
        while (*done < size) {
            ssize_t sent = send(socket_, in + *done, size - *done, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0) {
                *done += static_cast<DWORD>(sent);
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                return Fail(ERROR_BROKEN_PIPE);
            }
            DWORD wait = kWaitForever;
            if (limited) {
                auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) return Fail(ERROR_TIMEOUT);
                wait = static_cast<DWORD>(left);
            }
            if (!Await(POLLOUT, wait)) {
                return Fail(IsClosed() ? ERROR_INVALID_HANDLE : ERROR_TIMEOUT);
            }
        }
        return TRUE;
    }

    // Waits for an event of the mask: bytes to read (EV_RXCHAR). A change of the mask ends the
    // wait with no event.
    BOOL WaitEvent(DWORD* events) {
        unsigned maskChanges = 0;
        DWORD mask = 0;
        {
            std::lock_guard<std::mutex> lock(lock_);
            maskChanges = maskChanges_;
            mask = mask_;
        }
        for (;;) {
            if (IsClosed()) return Fail(ERROR_INVALID_HANDLE);
            {
                std::lock_guard<std::mutex> lock(lock_);
                if (maskChanges_ != maskChanges) {
                    *events = 0;
                    return TRUE;
                }
            }
            char peek;
            ssize_t got = recv(socket_, &peek, 1, MSG_PEEK | MSG_DONTWAIT);
            if (got == 0) return Fail(ERROR_BROKEN_PIPE);
            if (got > 0 && (mask & EV_RXCHAR) != 0) {
                *events = EV_RXCHAR;
                return TRUE;
            }
            if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return Fail(ERROR_BROKEN_PIPE);
            }
            // Bytes that are not asked for wait to be read; only the mask or the end moves on.
            Await((mask & EV_RXCHAR) != 0 && got < 0 ? POLLIN : 0, kWaitForever);
        }
    }

    void SetMask(DWORD mask) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            mask_ = mask;
            ++maskChanges_;
        }
        Wake();
    }
    DWORD Mask() {
        std::lock_guard<std::mutex> lock(lock_);
        return mask_;
    }
    DCB State() {
        std::lock_guard<std::mutex> lock(lock_);
        return dcb_;
    }
    void SetState(const DCB& dcb) {
        std::lock_guard<std::mutex> lock(lock_);
        dcb_ = dcb;
    }
    COMMTIMEOUTS Timeouts() {
        std::lock_guard<std::mutex> lock(lock_);
        return timeouts_;
    }
    void SetTimeouts(const COMMTIMEOUTS& timeouts) {
        std::lock_guard<std::mutex> lock(lock_);
        timeouts_ = timeouts;
    }

  private:
    static BOOL Fail(DWORD error) {
        SetLastError(error);
        return FALSE;
    }
    bool IsClosed() {
        std::lock_guard<std::mutex> lock(lock_);
        return closed_;
    }
    void Wake() {
        if (wake_[1] >= 0) {
            [[maybe_unused]] ssize_t n = write(wake_[1], "w", 1);
        }
    }
    // Waits for the socket (events, 0 for none but its end) or a wake-up; false when woken or
    // out of time. A wake-up stays readable, so every waiter of the port sees it.
    bool Await(short events, DWORD milliseconds) {
        pollfd watch[2] = {{socket_, events, 0}, {wake_[0], POLLIN, 0}};
        int timeout = milliseconds == kWaitForever ? -1 : static_cast<int>(milliseconds);
        int n = poll(watch, wake_[0] >= 0 ? 2 : 1, timeout);
        if (n <= 0) return false;
        if (watch[1].revents != 0) {
            // A changed mask wakes only the waits of that moment: drain it unless closed.
            if (!IsClosed()) {
                char drained[16];
                while (read(wake_[0], drained, sizeof drained) > 0) {
                }
            }
            return false;
        }
        return true;
    }

    const int socket_;
    int wake_[2] = {-1, -1};
    std::mutex lock_;
    bool closed_ = false;
    DCB dcb_{};
    COMMTIMEOUTS timeouts_{};
    DWORD mask_ = 0;
    unsigned maskChanges_ = 0;
};

std::shared_ptr<DataPortHandle> FindPort(HANDLE handle) {
    auto port = std::dynamic_pointer_cast<DataPortHandle>(kernel::Find(handle));
    if (!port) SetLastError(ERROR_INVALID_HANDLE);
    return port;
}

constexpr char16_t kDataModem[] = u"comm/datamodem";

bool IsDataModemClass(LPCWSTR deviceClass) {
    if (deviceClass == nullptr) return false;
    size_t i = 0;
    for (; kDataModem[i] != 0; ++i) {
        char16_t c = deviceClass[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (c != kDataModem[i]) return false;
    }
    return deviceClass[i] == 0;
}

}  // namespace
}  // namespace ce::phone

using namespace ce::phone;

// Only the data port of a call is offered; its handle goes to the caller, who closes it.
extern "C" LONG lineGetID(HLINE, DWORD, HCALL call, DWORD select, LPVARSTRING deviceId,
                          LPCWSTR deviceClass) {
    if (deviceId == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    if (!IsDataModemClass(deviceClass)) return static_cast<LONG>(LINEERR_INVALDEVICECLASS);
    if (select != LINECALLSELECT_CALL) return static_cast<LONG>(LINEERR_INVALCALLSELECT);
    if (deviceId->dwTotalSize < sizeof(VARSTRING)) {
        return static_cast<LONG>(LINEERR_STRUCTURETOOSMALL);
    }
    DWORD lastError = GetLastError();
    ce::window::ThreadLink* link = ce::window::ThreadLink::Get();
    proto::Frame answer;
    int fd = -1;
    bool asked = link != nullptr &&
                 link->RequestFrame<proto::MessageId::LineGetDataPort>(Ref(call), answer, fd);
    SetLastError(lastError);
    if (!asked) return static_cast<LONG>(LINEERR_NODRIVER);
    if (answer.Id() == proto::MessageId::Result) {
        return static_cast<LONG>(answer.As<proto::Result>().error);
    }
    if (answer.Id() != proto::MessageId::LineDataPort || fd < 0) {
        if (fd >= 0) close(fd);
        return static_cast<LONG>(LINEERR_OPERATIONFAILED);
    }
    const std::u16string name = proto::GetText(answer.As<proto::LineDataPort>().name);
    // A record too small for the port gets only the size it needs; no port is opened for it.
    VARSTRING probe{};
    probe.dwTotalSize = sizeof probe;
    WriteDataPortId(&probe, 0, name);
    if (probe.dwNeededSize > deviceId->dwTotalSize) {
        close(fd);
        return WriteDataPortId(deviceId, 0, name);
    }
    HANDLE port = ce::kernel::Insert(std::make_shared<DataPortHandle>(fd));
    return WriteDataPortId(deviceId, static_cast<DWORD>(reinterpret_cast<uintptr_t>(port)), name);
}

extern "C" BOOL GetCommState(HANDLE handle, LPDCB dcb) {
    auto port = FindPort(handle);
    if (!port) return FALSE;
    if (dcb == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *dcb = port->State();
    return TRUE;
}

extern "C" BOOL SetCommState(HANDLE handle, LPDCB dcb) {
    auto port = FindPort(handle);
    if (!port) return FALSE;
    if (dcb == nullptr || dcb->DCBlength != sizeof(DCB)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    port->SetState(*dcb);
    return TRUE;
}

extern "C" BOOL GetCommTimeouts(HANDLE handle, LPCOMMTIMEOUTS timeouts) {
    auto port = FindPort(handle);
    if (!port) return FALSE;
    if (timeouts == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *timeouts = port->Timeouts();
    return TRUE;
}

extern "C" BOOL SetCommTimeouts(HANDLE handle, LPCOMMTIMEOUTS timeouts) {
    auto port = FindPort(handle);
    if (!port) return FALSE;
    if (timeouts == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    port->SetTimeouts(*timeouts);
    return TRUE;
}

extern "C" BOOL SetCommMask(HANDLE handle, DWORD eventMask) {
    auto port = FindPort(handle);
    if (!port) return FALSE;
    port->SetMask(eventMask);
    return TRUE;
}

extern "C" BOOL GetCommMask(HANDLE handle, LPDWORD eventMask) {
    auto port = FindPort(handle);
    if (!port) return FALSE;
    if (eventMask == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *eventMask = port->Mask();
    return TRUE;
}

extern "C" BOOL WaitCommEvent(HANDLE handle, LPDWORD eventMask, LPOVERLAPPED overlapped) {
    auto port = FindPort(handle);
    if (!port) return FALSE;
    if (eventMask == nullptr || overlapped != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return port->WaitEvent(eventMask);
}
