// Typed automation of the device's phone, for the handheld command and tests: the network's
// side of calls (a call arrives, rings, the remote side answers, hangs up or sends digits), the
// radio, registration and signal, reply and ring timing, the data port, and what the modem shows
// (lines, calls, state, outbox). Nothing outside builds a phone frame.
#pragma once

#include "automation/automation_client.h"

#include <cstdint>
#include <string>
#include <vector>

namespace handheld {

class PhoneAutomation {
  public:
    explicit PhoneAutomation(AutomationClient& client) : client_(client) {}

    // Each returns 0 or a platform error number: ERROR_NOT_READY when the phone is not in a
    // state for it (no such call, radio off), ERROR_BUSY when there is no room for another call,
    // ERROR_INVALID_PARAMETER for a value out of range, ERROR_BROKEN_PIPE when the device is gone.
    static constexpr uint32_t kAnyDevice = 0xFFFFFFFF;
    // call (when given) receives the new call's handle.
    uint32_t Incoming(const std::u16string& number, bool callerIdShown = true,
                      bool dataCall = false, uint32_t device = kAnyDevice,
                      uint32_t* call = nullptr);
    uint32_t RevealCallerId();
    uint32_t Ring();
    uint32_t RemoteAnswer();
    // call 0: the current call.
    uint32_t RemoteHangup(bool busy = false, uint32_t call = 0);
    uint32_t RemoteDigits(const std::u16string& digits);
    uint32_t Set(proto::PhoneSettingKind which, uint32_t value);
    uint32_t DataSend(const std::string& bytes, uint32_t call = 0);
    uint32_t DataReceived(std::string& bytes, uint32_t call = 0);

    // What the modem shows; false when the device is gone.
    bool State(proto::PhoneState& state);
    bool Lines(std::vector<proto::PhoneLineEntry>& lines);
    bool Calls(std::vector<proto::PhoneCallEntry>& calls);
    bool Outbox(std::vector<proto::PhoneSmsEntry>& messages);

  private:
    template <proto::MessageId Id>
    uint32_t Act(const typename proto::PayloadOf<Id>::Type& payload);
    template <proto::MessageId Id, class Entry>
    bool List(std::vector<Entry>& entries);

    AutomationClient& client_;
};

}  // namespace handheld
