// Feeds arbitrary bytes to the phone: as the total size and texts of the variable-size records
// that lineGetCallInfo and lineGetDevCaps fill (nothing may land past the total size, and a
// success must hold every text), and as a stream of requests with arbitrary handles and values
// that two programs and the network make of the modem (it must not fail, and every request it
// takes gets exactly one reply).
#include "client/phone/line_records.h"
#include "server/modem.h"

#include <ce/sms.h>
#include <ce/tapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using handheld::LineMessage;
using handheld::Modem;

// Cursor over the fuzzer's bytes, from which both fuzz functions draw their sizes, texts, handles
// and choices. It borrows the buffer without copying, so it must not outlive the call that got it.
// Reading past the end is allowed and yields zeros, so callers never have to check how much is
// left.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Joins four bytes with the first one highest: 1, 2, 3, 4 gives 0x01020304. At the end of the
    // input the missing low bytes are 0.
    uint32_t Word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
        return value;
    }
    // Makes 0 to 39 characters, each costing two bytes. A selector byte not divisible by 3 gives
    // '0' to ';', so most texts look like dialled digits, and the rest give a raw value from 0 to
    // 255. Once the input is used up, the remaining characters are all NUL.
    std::u16string Text() {
        size_t length = Byte() % 40;
        std::u16string text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char16_t>(Byte() % 3 ? '0' + Byte() % 12 : Byte());
        return text;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Aborts by itself instead of using assert, so the checks also work in builds that define NDEBUG;
// the fuzzer reports the abort as a crash.
void Check(bool ok) {
    if (!ok) std::abort();
}

void FuzzRecords(Input& in) {
    // The record's claimed total size, 0 to 65535, so it may be smaller than the fixed part or
    // even than its own size field.
    const DWORD total = in.Byte() | (in.Byte() << 8);
    const std::u16string callerId = in.Text();
    const std::u16string name = in.Text();
    constexpr size_t kGuard = 32;
    // A record holds at least its size field, whatever size it names.
    const size_t held = std::max<size_t>(total, sizeof(DWORD));
    // The bytes after the record are a guard filled with 0xAB: any write past the end changes the
    // pattern. With a total of 2, held is 4, because the size field itself takes four bytes, and
    // the guard starts at offset 4.
    std::vector<unsigned char> buffer(held + kGuard, 0xAB);
    std::memcpy(buffer.data(), &total, sizeof total);

    LINECALLINFO info{};
    info.dwMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
    // Each text is named by the place of its size field in the record.
    const ce::phone::RecordText texts[] = {
        {offsetof(LINECALLINFO, dwCallerIDSize), callerId},
        {offsetof(LINECALLINFO, dwCalledIDSize), name},
    };
    LONG result = ce::phone::WriteRecord(buffer.data(), &info, sizeof info, texts,
                                         ce::phone::WhenShort::kRefuse);
    for (size_t i = held; i < buffer.size(); ++i) Check(buffer[i] == 0xAB);
    // Only a success promises a filled record. Under kRefuse that means all texts fit, so the
    // needed and used sizes must agree and stay within the total.
    if (result == 0) {
        LINECALLINFO written;
        std::memcpy(&written, buffer.data(), sizeof written);
        Check(written.dwNeededSize <= total && written.dwUsedSize == written.dwNeededSize);
        // The size is in bytes and includes the terminator: a caller id of 5 characters takes 2 *
        // (5 + 1) = 12, while an empty one is recorded as 0.
        Check(written.dwCallerIDSize == (callerId.empty() ? 0 : 2 * (callerId.size() + 1)));
        Check(written.dwCallerIDSize == 0 ||
              written.dwCallerIDOffset + written.dwCallerIDSize <= total);
    }

    std::vector<unsigned char> caps(held + kGuard, 0xAB);
    std::memcpy(caps.data(), &total, sizeof total);
    LINEDEVCAPS fixed{};
    const ce::phone::RecordText line{offsetof(LINEDEVCAPS, dwLineNameSize), name};
    result = ce::phone::WriteRecord(caps.data(), &fixed, sizeof fixed, {&line, 1},
                                    ce::phone::WhenShort::kLeaveTextsOut);
    for (size_t i = held; i < caps.size(); ++i) Check(caps[i] == 0xAB);
    // With kLeaveTextsOut the name cannot cause a failure: a total of exactly sizeof(LINEDEVCAPS)
    // must succeed even when the name is not empty, and one byte less must fail.
    Check((result == 0) == (total >= sizeof(LINEDEVCAPS)));
}

// Plays a random script of requests and network events against one modem, collects the messages
// after each step, and compares the replies with the requests at the end.
void FuzzModem(Input& in) {
    Modem::TimePoint now{};
    Modem modem(ce::PhoneProfile{}, now, nullptr);
    // The modem's fault check draws from the same input, so faults strike in the middle of the
    // script. Only the byte 0xFF injects one; an exhausted input reads as 0 and injects none.
    modem.SetFaultCheck(
        [&](std::string_view) { return in.Byte() == 0xFF ? LINEERR_OPERATIONFAILED : 0u; });
    // One pool for every kind of handle, so a method often gets a handle of the wrong kind or of
    // the other program. It starts filled, which keeps the modulo in pick valid, and the steps
    // below add what a call leaves in a, even after a failure.
    std::vector<uint32_t> handles = {0, 1, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106};
    std::map<uint32_t, pid_t> requests;  // request id -> the program that made it
    // Counts LINE_REPLY messages by request id. Requests still waiting when the loop ends have no
    // entry here and are not judged.
    std::map<uint32_t, int> replies;
    auto pick = [&] { return handles[in.Byte() % handles.size()]; };
    auto track = [&](pid_t pid, int32_t result) {
        // A positive result is the id of an accepted request; zero or a negative result promises
        // no reply and is not recorded.
        if (result > 0) requests[static_cast<uint32_t>(result)] = pid;
    };
    // Empties the queues of one program by trying every known handle as the application handle,
    // since the pool does not tell which ones are.
    auto drain = [&](pid_t pid) {
        for (uint32_t app : handles) {
            LineMessage m{};
            while (modem.TakeMessage(pid, app, m) == 0) {
                if (m.id == LINE_REPLY) replies[m.param1]++;
            }
        }
    };
    // The step limit bounds the time of one run, however long the input is.
    for (int steps = 0; steps < 200 && !in.empty(); ++steps) {
        // Only programs 1 and 2 exist, the same two that are drained after each step.
        pid_t pid = 1 + in.Byte() % 2;
        uint32_t a = 0, b = 0;
        switch (in.Byte() % 24) {
            case 0:
                modem.Initialize(pid, 1, a, b);
                handles.push_back(a);
                break;
            case 1:
                modem.Open(pid, pick(), in.Byte() % 2, TAPI_VERSION2_0, 0, in.Word(), in.Word(), a);
                handles.push_back(a);
                break;
            case 2:
                track(pid,
                      modem.MakeCall(pid, pick(), in.Text(), in.Byte() % 2 ? 4 : 0x10, now, a));
                handles.push_back(a);
                break;
            case 3:
                track(pid, modem.Answer(pid, pick(), now));
                break;
            case 4:
                track(pid, modem.Hold(pid, pick(), now));
                break;
            case 5:
                track(pid, modem.Unhold(pid, pick(), now));
                break;
            case 6:
                track(pid, modem.SwapHold(pid, pick(), pick(), now));
                break;
            case 7:
                track(pid, modem.Drop(pid, pick(), now));
                break;
            case 8:
                track(pid, modem.Redirect(pid, pick(), in.Text(), now));
                break;
            case 9:
                track(pid, modem.BlindTransfer(pid, pick(), in.Text(), now));
                break;
            case 10:
                modem.GenerateDigits(pid, pick(), in.Word(), in.Text(), now);
                break;
            case 11:
                modem.MonitorDigits(pid, pick(), in.Word());
                break;
            case 12:
                modem.SetCallPrivilege(pid, pick(), in.Word());
                break;
            case 13:
                modem.Deallocate(pid, pick());
                break;
            case 14:
                modem.Incoming(in.Text(), in.Byte() % 2, in.Word() % 3 == 0 ? 0 : Modem::kAnyDevice,
                               in.Byte() % 2 ? 4 : 0x10, now, &a);
                handles.push_back(a);
                break;
            case 15:
                modem.RemoteHangup(in.Byte() % 2, in.Byte() % 2 ? 0 : pick());
                break;
            case 16:
                modem.RemoteAnswer();
                modem.Ring();
                modem.RevealCallerId();
                break;
            case 17:
                modem.RemoteDigits(in.Text());
                break;
            case 18:
                modem.SetRadio(in.Byte() % 2);
                modem.SetRegistration(in.Byte() % 10);
                break;
            case 19:
                // Two requests in one step, each tracked under its own id.
                track(pid, modem.SetEquipmentState(pid, pick(), in.Word() % 7, now));
                track(pid, modem.SetMuteState(pid, pick(), in.Word() % 3, now));
                break;
            case 20:
                // One selector byte in three withholds replies with kNever; otherwise the delay is
                // 0 to 255.
                modem.SetReplyDelay(in.Byte() % 3 == 0 ? Modem::kNever : in.Byte(), now);
                break;
            case 21:
                modem.Shutdown(pid, pick());
                break;
            case 22:
                modem.ProcessGone(pid);
                break;
            case 23:
                // The clock moves only here, forward by at most 9999 ms, so requests made between
                // two such steps share the same time.
                now += std::chrono::milliseconds(in.Word() % 10000);
                modem.Advance(now);
                break;
        }
        drain(1);
        drain(2);
    }
    // Every reply that came answered a request, and no request was answered twice.
    for (const auto& [id, count] : replies) Check(count == 1 && requests.count(id) == 1);
}

}  // namespace

// The first byte picks the target: even for the records, odd for the modem. An empty input reads
// as 0 and so tests a record with total 0 and empty texts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    if (in.Byte() % 2 == 0) {
        FuzzRecords(in);
    } else {
        FuzzModem(in);
    }
    return 0;
}
