// The Bluetooth requests, answered from the device's stack.
#include "server/bluetooth_requests.h"

#include "server/stack_device_control.h"

namespace handheld {

void OnBthGetMode(Request<MessageId::BthGetMode>& r) {
    r.Answer(r.device.bluetooth.radio().mode());
}

// An unknown mode is refused with ERROR_INVALID_PARAMETER; the caller is not dropped. Switching
// the radio off drops every connection.
void OnBthSetMode(Request<MessageId::BthSetMode>& r) {
    bool changed = false;
    uint32_t error = r.device.bluetooth.SetRadioMode(r.payload.mode, changed);
    r.Answer(changed ? 1 : 0, error);
}

// The driver in the program passed the caller's block on without its pointers; a bad code or a
// short block is an error of the call, never of the connection.
void OnDeviceControl(Request<MessageId::DeviceControl>& r) {
    r.Answer(AnswerDeviceControl(r.payload, r.device.bluetooth, r.device.waves, r.device.faults));
}

void OnBtAddDevice(Request<MessageId::BtAddDevice>& r) {
    const proto::BtAddDevice& p = r.payload;
    ce::BluetoothDeviceEntry entry;
    entry.address = p.address;
    entry.name = proto::GetText(p.name);
    entry.deviceClass = p.deviceClass;
    entry.inRange = (p.flags & proto::kBtOutOfRange) == 0;
    entry.authSucceeds = (p.flags & proto::kBtAuthFails) == 0;
    entry.paired = (p.flags & proto::kBtPaired) != 0;
    for (uint32_t i = 0; i < p.serviceCount; ++i) {
        entry.services.push_back(proto::GetText(p.services[i]));
    }
    // The stack checks the address, the name and the services itself.
    r.Answer(0, r.device.bluetooth.AddDevice(entry));
}

void OnBtDeviceAction(Request<MessageId::BtDeviceAction>& r) {
    BluetoothStack& stack = r.device.bluetooth;
    const uint64_t address = r.payload.address;
    uint32_t error = ERROR_INVALID_PARAMETER;
    switch (r.payload.op) {
        case proto::kBtPair:
            error = stack.Pair(address);
            break;
        case proto::kBtUnpair:
            error = stack.Unpair(address);
            break;
        case proto::kBtRangeOn:
        case proto::kBtRangeOff:
            error = stack.SetInRange(address, r.payload.op == proto::kBtRangeOn);
            break;
        case proto::kBtConnect:
            error = stack.HeadsetConnect(address);
            break;
        case proto::kBtDisconnect:
            error = stack.HeadsetDisconnect(address);
            break;
        case proto::kBtDisableService:
            error = stack.DisableService(address, proto::GetText(r.payload.service));
            break;
    }
    r.Answer(0, error);
}

void OnBtQueryStack(Request<MessageId::BtQueryStack>& r) {
    const BluetoothStack& stack = r.device.bluetooth;
    auto state = proto::Zeroed<proto::BtStackState>();
    state.radioMode = stack.radio().mode();
    state.deviceCount = static_cast<uint32_t>(stack.devices().size());
    state.speakerphone = r.device.waves.speakerphone() ? 1 : 0;
    if (std::optional<uint64_t> to = stack.streamingTo()) {
        state.streaming = 1;
        state.streamingTo = *to;
    }
    if (std::optional<uint64_t> with = stack.scoWith()) {
        state.sco = 1;
        state.scoWith = *with;
    }
    r.Answer(state);
}

void OnBtListDevice(Request<MessageId::BtListDevice>& r) {
    const BluetoothStack& stack = r.device.bluetooth;
    auto state = proto::Zeroed<proto::BtDeviceState>();
    if (r.payload.index < stack.devices().size()) {
        const BluetoothDevice& device = stack.devices()[r.payload.index];
        state.exists = 1;
        state.address = device.address;
        state.deviceClass = device.deviceClass;
        proto::SetText(state.name, device.name);
        state.paired = device.paired;
        state.inRange = device.inRange;
        state.authSucceeds = device.authSucceeds;
        for (const BluetoothLink& link : stack.links()) {
            if (link.address != device.address) continue;
            (link.sco ? state.scoHandle : state.aclHandle) = link.handle;
        }
        for (const BluetoothService& service : device.services) {
            if (state.serviceCount == proto::kMaxStackServices) break;
            proto::SetText(state.services[state.serviceCount], service.id);
            state.serviceEnabled[state.serviceCount] = service.enabled ? 1 : 0;
            ++state.serviceCount;
        }
    }
    r.Answer(state);
}

// A tap in the Bluetooth settings: the same pairing as the test bench's.
void OnBtBond(Request<MessageId::BtBond>& r) {
    BluetoothStack& stack = r.device.bluetooth;
    r.Answer(0, r.payload.bond ? stack.Pair(r.payload.address) : stack.Unpair(r.payload.address));
}

}  // namespace handheld
