// Arbitrary device-control frames from a client into the server's decoding of them: the frame is
// decoded as the server receives it, and a DeviceControl that passes goes to the stack's devices
// with a headset paired, one unpaired and one out of range. Whatever the bytes, the server answers
// without reading past the block, lists no more entries than an answer holds, and the stack's
// state stays within its bounds.
#include "protocol/codec.h"
#include "server/bluetooth_stack.h"
#include "server/fault_plan.h"
#include "server/stack_device_control.h"
#include "server/wave_devices.h"

#include "fuzz_device.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Device {
    handheld::FaultPlan faults;
    handheld::BluetoothStack stack{BTH_CONNECTABLE, faults, nullptr};
    handheld::WaveDevices waves{stack};

    Device() {
        fuzzdevice::Make("device_control", "");
        const char* const lines[] = {
            "00A0C61E2F3B \"Stereo Headset\" services=hf,a2dp paired",
            "0012A1B2C3D4 \"Car Kit\" services=hf",
            "001122334455 Away services=hs paired out-of-range",
        };
        std::vector<ce::BluetoothDeviceEntry> devices;
        for (const char* line : lines) {
            ce::BluetoothDeviceEntry entry;
            std::string error;
            if (!ce::ParseBluetoothDeviceLine(line, entry, error)) std::abort();
            devices.push_back(entry);
        }
        stack.LoadDevices(devices);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Device device;
    // The frame as it arrives on the server's socket: a DeviceControl header and the bytes.
    std::vector<uint8_t> frame(sizeof(proto::FrameHeader) + size);
    const proto::FrameHeader header{static_cast<uint32_t>(proto::MessageId::DeviceControl), 1};
    std::memcpy(frame.data(), &header, sizeof header);
    if (size > 0) std::memcpy(frame.data() + sizeof header, data, size);
    proto::Frame decoded;
    if (proto::Decode(frame.data(), frame.size(), proto::Toward::Server, decoded) !=
        proto::DecodeError::kNone) {
        return 0;
    }
    const auto& control = decoded.As<proto::DeviceControl>();
    proto::DeviceControlAnswer answer =
        handheld::AnswerDeviceControl(control, device.stack, device.waves, device.faults);
    if (answer.entryCount > proto::kMaxListedLinks) std::abort();
    if (answer.error != 0 && answer.entryCount != 0) std::abort();
    // One ACL connection and one SCO link per device at most.
    if (device.stack.links().size() > 2 * device.stack.devices().size()) std::abort();
    return 0;
}
