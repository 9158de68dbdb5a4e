// The stack's automation calls: one request each, or one per listed device or sound.
#include "automation/stack_automation.h"

#include <ce/types.h>

namespace handheld {

using proto::MessageId;

// The automation client's own requests, for the stack's calls of this library.
struct StackRequests {
    // Id picks both the payload and the answer type at compile time, so a caller names only the
    // message and passes matching structs.
    template <MessageId Id>
    static bool Request(AutomationClient& client,
                        const typename proto::PayloadOf<Id>::Type& payload,
                        proto::AnswerOf<Id>& answer) {
        return client.Request<Id>(payload, answer);
    }
};

// Makes one request for the stack itself, then one per device until an answer has exists unset.
// Everything is gathered in a local copy, so a failure at any point leaves the caller's status as
// it was.
bool QueryStackStatus(AutomationClient& client, StackStatus& status) {
    proto::BtStackState state{};
    if (!StackRequests::Request<MessageId::BtQueryStack>(client, proto::Zeroed<proto::Empty>(),
                                                         state)) {
        return false;
    }
    StackStatus read;
    read.radioMode = state.radioMode;
    read.speakerphone = state.speakerphone != 0;
    // The address counts only while its flag is set. Otherwise the optional stays empty, which bt
    // status prints as null.
    if (state.streaming) read.streamingTo = state.streamingTo;
    if (state.sco) read.scoWith = state.scoWith;
    for (uint32_t index = 0;; ++index) {
        auto at = proto::Zeroed<proto::ListAt>();
        at.index = index;
        proto::BtDeviceState device{};
        if (!StackRequests::Request<MessageId::BtListDevice>(client, at, device)) return false;
        if (!device.exists) break;
        StackDeviceStatus d;
        d.address = device.address;
        d.name = proto::GetText(device.name);
        d.deviceClass = device.deviceClass;
        d.paired = device.paired != 0;
        d.inRange = device.inRange != 0;
        d.authSucceeds = device.authSucceeds != 0;
        d.aclHandle = static_cast<uint16_t>(device.aclHandle);
        d.scoHandle = static_cast<uint16_t>(device.scoHandle);
        // services and serviceEnabled run in parallel: the same index in both describes one
        // service.
        for (uint32_t i = 0; i < device.serviceCount; ++i) {
            d.services.push_back(
                {proto::GetText(device.services[i]), device.serviceEnabled[i] != 0});
        }
        read.devices.push_back(std::move(d));
    }
    status = std::move(read);
    return true;
}

// Reads the same stack state as QueryStackStatus but skips the device list, so it costs a single
// request. The output is written only on success.
bool QuerySpeakerphone(AutomationClient& client, bool& on) {
    proto::BtStackState state{};
    if (!StackRequests::Request<MessageId::BtQueryStack>(client, proto::Zeroed<proto::Empty>(),
                                                         state)) {
        return false;
    }
    on = state.speakerphone != 0;
    return true;
}

uint32_t AddStackDevice(AutomationClient& client, const ce::BluetoothDeviceEntry& device) {
    // The loop below fills request.services by index, so the count must be checked before it. Too
    // many services are refused here without a request.
    if (device.services.size() > proto::kMaxStackServices) return ERROR_INVALID_PARAMETER;
    auto request = proto::Zeroed<proto::BtAddDevice>();
    request.address = device.address;
    request.deviceClass = device.deviceClass;
    request.flags = 0;
    // The first two bits mark exceptions and the third a state: a device in range that
    // authenticates and is not paired sends 0, while a paired one out of range sends kBtOutOfRange
    // | kBtPaired.
    if (!device.inRange) request.flags |= proto::kBtOutOfRange;
    if (!device.authSucceeds) request.flags |= proto::kBtAuthFails;
    if (device.paired) request.flags |= proto::kBtPaired;
    proto::SetText(request.name, device.name);
    request.serviceCount = static_cast<uint32_t>(device.services.size());
    for (size_t i = 0; i < device.services.size(); ++i) {
        proto::SetText(request.services[i], device.services[i]);
    }
    proto::Result result{};
    if (!StackRequests::Request<MessageId::BtAddDevice>(client, request, result)) return kNoAnswer;
    return result.error;
}

// The service id goes into the request for every op. It is empty by default, and the command line
// gives one only with kBtDisableService.
uint32_t ActOnStackDevice(AutomationClient& client, proto::BtDeviceOp op, uint64_t address,
                          const std::u16string& serviceId) {
    auto request = proto::Zeroed<proto::BtDeviceAction>();
    request.op = op;
    request.address = address;
    proto::SetText(request.service, serviceId);
    proto::Result result{};
    if (!StackRequests::Request<MessageId::BtDeviceAction>(client, request, result))
        return kNoAnswer;
    return result.error;
}

bool SetHostAudio(AutomationClient& client, bool shown) {
    auto request = proto::Zeroed<proto::HostAudio>();
    request.on = shown ? 1 : 0;
    proto::Result result{};
    // A missing answer and a refusal both give false; the caller cannot tell them apart.
    return StackRequests::Request<MessageId::HostAudio>(client, request, result) &&
           result.error == 0;
}

bool ListSounds(AutomationClient& client, std::vector<SoundSummary>& sounds, uint64_t& dropped) {
    std::vector<SoundSummary> read;
    uint64_t gone = 0;
    for (uint32_t index = 0;; ++index) {
        auto at = proto::Zeroed<proto::ListAt>();
        at.index = index;
        proto::SoundEntry entry{};
        if (!StackRequests::Request<MessageId::ListSound>(client, at, entry)) return false;
        // Taken before the end test because the closing answer is read for it too. With no sounds
        // kept, the first answer is also the last, and this is the only chance to get the count.
        gone = entry.dropped;
        if (!entry.exists) break;
        SoundSummary s;
        s.timeMs = entry.timeMs;
        s.program = proto::GetText(entry.program);
        s.size = entry.size;
        // The length is passed explicitly, so the whole array is copied and no terminating zero is
        // looked for.
        s.sha256.assign(entry.sha256, sizeof entry.sha256);
        s.channels = entry.channels;
        s.sampleRate = entry.sampleRate;
        s.bitsPerSample = entry.bitsPerSample;
        s.durationMs = entry.durationMs;
        s.heard = entry.heard != 0;
        read.push_back(std::move(s));
    }
    // Both outputs are set together after the full walk, so a failed request changes neither.
    sounds = std::move(read);
    dropped = gone;
    return true;
}

}  // namespace handheld
