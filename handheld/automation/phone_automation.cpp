// PhoneAutomation: one automation request per call.
#include "automation/phone_automation.h"

#include <ce/types.h>

#include <algorithm>
#include <cstring>

namespace handheld {

// Sends a request whose answer is a plain proto::Result and folds both ways to fail into one
// number: a request that gets no result becomes ERROR_BROKEN_PIPE, anything else is the device's
// own error, 0 for done. result.value is dropped here, which is why Incoming, which needs it,
// makes its request itself.
template <proto::MessageId Id>
uint32_t PhoneAutomation::Act(const typename proto::PayloadOf<Id>::Type& payload) {
    proto::Result result{};
    if (!client_.RequestResult<Id>(payload, result)) return ERROR_BROKEN_PIPE;
    return result.error;
}

// Asks for index 0, 1, 2 and so on, one request each, until an answer has exists unset; that
// closing answer is not stored. Two entries therefore take three requests. When a request fails
// partway, the entries read so far stay in the vector, so its content is complete only on true.
template <proto::MessageId Id, class Entry>
bool PhoneAutomation::List(std::vector<Entry>& entries) {
    entries.clear();
    for (uint32_t index = 0;; ++index) {
        auto at = proto::Zeroed<proto::ListAt>();
        at.index = index;
        Entry entry{};
        if (!client_.Request<Id>(at, entry)) return false;
        if (!entry.exists) return true;
        entries.push_back(entry);
    }
}

uint32_t PhoneAutomation::Incoming(const std::u16string& number, bool callerIdShown, bool dataCall,
                                   uint32_t device, uint32_t* call) {
    auto incoming = proto::Zeroed<proto::PhoneIncoming>();
    // Checked before SetText, so a number too long for the field is refused rather than sent cut
    // short.
    if (!proto::Fits(incoming.number, number)) return ERROR_INVALID_PARAMETER;
    // The caller id bit is inverted: it is set when the id is withheld. A voice call with its id
    // shown sends flags 0.
    incoming.flags = (callerIdShown ? 0u : uint32_t{proto::kCallerIdWithheld}) |
                     (dataCall ? uint32_t{proto::kDataCall} : 0u);
    incoming.device = device;
    proto::SetText(incoming.number, number);
    proto::Result result{};
    if (!client_.RequestResult<proto::MessageId::PhoneIncoming>(incoming, result)) {
        return ERROR_BROKEN_PIPE;
    }
    // Stored whatever result.error says, so look at the return value before using the handle.
    // After ERROR_BROKEN_PIPE the caller's variable is untouched.
    if (call != nullptr) *call = static_cast<uint32_t>(result.value);
    return result.error;
}

uint32_t PhoneAutomation::RevealCallerId() {
    return Act<proto::MessageId::PhoneRevealCallerId>(proto::Zeroed<proto::Empty>());
}

uint32_t PhoneAutomation::Ring() {
    return Act<proto::MessageId::PhoneRing>(proto::Zeroed<proto::Empty>());
}

uint32_t PhoneAutomation::RemoteAnswer() {
    return Act<proto::MessageId::PhoneRemoteAnswer>(proto::Zeroed<proto::Empty>());
}

uint32_t PhoneAutomation::RemoteHangup(bool busy, uint32_t call) {
    auto hangup = proto::Zeroed<proto::PhoneHangup>();
    hangup.busy = busy ? 1 : 0;
    hangup.call = call;
    return Act<proto::MessageId::PhoneRemoteHangup>(hangup);
}

uint32_t PhoneAutomation::RemoteDigits(const std::u16string& digits) {
    auto tones = proto::Zeroed<proto::PhoneDigits>();
    if (!proto::Fits(tones.digits, digits)) return ERROR_INVALID_PARAMETER;
    proto::SetText(tones.digits, digits);
    return Act<proto::MessageId::PhoneRemoteDigits>(tones);
}

uint32_t PhoneAutomation::Set(proto::PhoneSettingKind which, uint32_t value) {
    auto setting = proto::Zeroed<proto::PhoneSetting>();
    setting.which = which;
    setting.value = value;
    return Act<proto::MessageId::PhoneSet>(setting);
}

uint32_t PhoneAutomation::DataSend(const std::string& bytes, uint32_t call) {
    auto send = proto::Zeroed<proto::PhoneDataSend>();
    // memcpy checks no bounds, so the limit has to be tested first. Exactly kMaxDataChunk bytes
    // still pass; a caller with more must split them over several calls.
    if (bytes.size() > proto::kMaxDataChunk) return ERROR_INVALID_PARAMETER;
    send.call = call;
    send.length = static_cast<uint32_t>(bytes.size());
    std::memcpy(send.bytes, bytes.data(), bytes.size());
    return Act<proto::MessageId::PhoneDataSend>(send);
}

uint32_t PhoneAutomation::DataReceived(std::string& bytes, uint32_t call) {
    bytes.clear();
    // Read in chunks until the whole of what the device wrote has come.
    for (;;) {
        auto ask = proto::Zeroed<proto::PhoneDataAsk>();
        ask.call = call;
        // The bytes already held are the next offset. If 2500 bytes came 1000 at a time, the
        // offsets would be 0, 1000 and 2000.
        ask.offset = static_cast<uint32_t>(bytes.size());
        proto::PhoneData data{};
        if (!client_.Request<proto::MessageId::PhoneDataReceived>(ask, data)) {
            return ERROR_BROKEN_PIPE;
        }
        // An error after the first chunk leaves the earlier chunks in bytes.
        if (data.error != 0) return data.error;
        bytes.append(reinterpret_cast<const char*>(data.bytes), data.length);
        // An empty chunk ends the loop even below total; without that test the same offset would
        // be asked again and again. total is taken from the latest answer, so it may grow while
        // reading.
        if (data.length == 0 || bytes.size() >= data.total) return 0;
    }
}

bool PhoneAutomation::State(proto::PhoneState& state) {
    return client_.Request<proto::MessageId::PhoneGetState>(proto::Zeroed<proto::Empty>(), state);
}

bool PhoneAutomation::Lines(std::vector<proto::PhoneLineEntry>& lines) {
    return List<proto::MessageId::PhoneListLine>(lines);
}

bool PhoneAutomation::Calls(std::vector<proto::PhoneCallEntry>& calls) {
    return List<proto::MessageId::PhoneListCall>(calls);
}

bool PhoneAutomation::Outbox(std::vector<proto::PhoneSmsEntry>& messages) {
    return List<proto::MessageId::PhoneListSms>(messages);
}

}  // namespace handheld
