// AnswerDeviceControl: one small function per device; fields are read from the block by offset
// (the block is the caller's bytes, so it is read with memcpy, never through a cast).
#include "server/stack_device_control.h"

#include <ce/bluetooth.h>
#include <ce/wave.h>

#include <algorithm>
#include <cstring>

namespace handheld {
namespace {

// Offsets in the stack device's block.
constexpr size_t kInput = 0;
// Results start eight bytes in, past the input field, which is at most an eight-byte BT_ADDR.
constexpr size_t kOutput = 8;

// Copies a T out of the caller's block, whatever its alignment. It checks no bounds: the caller
// must first compare inputSize with the block it expects, as StackDevice and SpeakerphoneWave do.
template <class T>
T Read(const proto::DeviceControl& control, size_t offset) {
    T value;
    std::memcpy(&value, control.input + offset, sizeof value);
    return value;
}

// Changes just sizeof value bytes, so the type named at the call (DWORD, WORD or BYTE) decides how
// much of the answer's block is overwritten.
template <class T>
void Write(proto::DeviceControlAnswer& answer, size_t offset, T value) {
    std::memcpy(answer.output + offset, &value, sizeof value);
}

// The fault armed for the operation, else what the stack does.
template <class Act>
uint32_t Guarded(FaultPlan& faults, const char* operation, Act act) {
    // An armed fault returns before act runs, so the operation leaves no effect and writes no
    // result.
    if (uint32_t error = faults.Take(kBluetoothArea, operation); error != 0) return error;
    return act();
}

// Lists as many handles as fit and succeeds even when some are left out; ListConnections refuses
// instead.
uint32_t ListHandles(const BluetoothStack& stack, uint32_t capacity,
                     proto::DeviceControlAnswer& answer) {
    const std::vector<BluetoothLink>& links = stack.links();
    // With 3 links and a capacity of 2, count is 2 and the third handle is left out.
    // kMaxListedLinks bounds the copy loop however large a capacity the caller states.
    uint32_t count =
        static_cast<uint32_t>(std::min<size_t>({links.size(), capacity, proto::kMaxListedLinks}));
    for (uint32_t i = 0; i < count; ++i) {
        WORD handle = links[i].handle;
        std::memcpy(answer.entries + i * sizeof handle, &handle, sizeof handle);
    }
    answer.entryCount = count;
    Write<DWORD>(answer, kOutput, count);
    return ERROR_SUCCESS;
}

uint32_t ListConnections(const BluetoothStack& stack, uint32_t capacity,
                         proto::DeviceControlAnswer& answer) {
    const std::vector<BluetoothLink>& links = stack.links();
    uint32_t count = static_cast<uint32_t>(std::min<size_t>(links.size(), proto::kMaxListedLinks));
    // Written before the capacity check so that a refusal still carries the number needed: 3 links
    // with a capacity of 2 give 3 here, no entries and ERROR_INSUFFICIENT_BUFFER.
    Write<DWORD>(answer, kOutput, count);
    if (count > capacity) return ERROR_INSUFFICIENT_BUFFER;
    for (uint32_t i = 0; i < count; ++i) {
        BTD_CONNECTION entry{};
        entry.connection = links[i].handle;
        // The lowest byte goes first: address 0x112233445566 is stored as 66 55 44 33 22 11.
        for (int b = 0; b < 6; ++b)
            entry.address[b] = static_cast<BYTE>(links[i].address >> (8 * b));
        entry.flags = links[i].sco ? BTD_LINK_SCO : 0;
        std::memcpy(answer.entries + i * sizeof entry, &entry, sizeof entry);
    }
    answer.entryCount = count;
    return ERROR_SUCCESS;
}

// Checks the block, then runs the operation the control code selects. The checks come ahead of
// Guarded, so a malformed block is refused without asking the fault plan.
uint32_t StackDevice(const proto::DeviceControl& control, BluetoothStack& stack, FaultPlan& faults,
                     proto::DeviceControlAnswer& answer) {
    using namespace bt_operations;
    if (control.inputSize < BTD_BLOCK_SIZE) return ERROR_INVALID_PARAMETER;
    // The same first bytes hold an address, a capacity or a connection handle, depending on the
    // code. The mask is therefore tested for the address codes alone; the others would be refused
    // for bytes they do not use.
    const BT_ADDR address = Read<BT_ADDR>(control, kInput);
    const bool addressCode = control.code == IOCTL_BTD_AUTHENTICATE ||
                             control.code == IOCTL_BTD_CREATE_CONNECTION ||
                             control.code == IOCTL_BTD_READ_SIGNAL;
    if (addressCode && (address & ~BT_ADDR_MASK) != 0) return ERROR_INVALID_PARAMETER;
    switch (control.code) {
        case IOCTL_BTD_AUTHENTICATE:
            return Guarded(faults, kAuthenticate, [&] { return stack.Authenticate(address); });
        case IOCTL_BTD_LIST_CONNECTION_HANDLES:
            return Guarded(faults, kList, [&] {
                return ListHandles(stack, Read<DWORD>(control, kInput), answer);
            });
        case IOCTL_BTD_PREPARE_CONNECTION:
            return Guarded(faults, kPrepare, [&] { return stack.PrepareConnection(); });
        case IOCTL_BTD_CREATE_CONNECTION:
            return Guarded(faults, kConnect, [&] {
                uint16_t handle = 0;
                uint32_t error = stack.CreateConnection(address, handle);
                // On failure the field keeps the caller's own bytes, copied there by
                // AnswerDeviceControl.
                if (error == ERROR_SUCCESS) Write<WORD>(answer, kOutput, handle);
                return error;
            });
        case IOCTL_BTD_CLOSE_CONNECTION:
            return Guarded(faults, kClose,
                           [&] { return stack.CloseConnection(Read<WORD>(control, kInput)); });
        case IOCTL_BTD_LIST_CONNECTIONS:
            return Guarded(faults, kList, [&] {
                return ListConnections(stack, Read<DWORD>(control, kInput), answer);
            });
        case IOCTL_BTD_READ_SIGNAL:
            return Guarded(faults, kSignal, [&] {
                uint8_t signal = 0;
                uint32_t error = stack.ReadSignal(address, signal);
                if (error == ERROR_SUCCESS) Write<BYTE>(answer, kOutput, signal);
                return error;
            });
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

// Neither control reads the block, so its size is not checked here, and both answer to the one
// kSco fault.
uint32_t AudioGateway(const proto::DeviceControl& control, BluetoothStack& stack,
                      FaultPlan& faults) {
    switch (control.code) {
        case IOCTL_BAG_OPEN_AUDIO:
            return Guarded(faults, bt_operations::kSco, [&] { return stack.OpenAudio(); });
        case IOCTL_BAG_CLOSE_AUDIO:
            return Guarded(faults, bt_operations::kSco, [&] { return stack.CloseAudio(); });
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

uint32_t SpeakerphoneWave(const proto::DeviceControl& control, WaveDevices& waves,
                          FaultPlan& faults) {
    if (control.code != IOCTL_WAV_MESSAGE) return ERROR_INVALID_FUNCTION;
    if (control.inputSize < sizeof(WAV_DRIVER_MESSAGE)) return ERROR_INVALID_PARAMETER;
    if (Read<WAV_DRIVER_MESSAGE>(control, 0).message != WAVDM_TOGGLE_SPEAKERPHONE) {
        return ERROR_NOT_SUPPORTED;
    }
    return Guarded(faults, bt_operations::kSpeakerphone, [&] {
        waves.ToggleSpeakerphone();
        return ERROR_SUCCESS;
    });
}

}  // namespace

proto::DeviceControlAnswer AnswerDeviceControl(const proto::DeviceControl& control,
                                               BluetoothStack& stack, WaveDevices& waves,
                                               FaultPlan& faults) {
    auto answer = proto::Zeroed<proto::DeviceControlAnswer>();
    // The answer starts as a copy of the caller's block, so a handler overwrites just its result
    // field and the rest comes back unchanged. Copying after the dispatch would wipe out the
    // results.
    std::memcpy(answer.output, control.input, sizeof answer.output);
    switch (control.device) {
        case proto::kStackDevice:
            answer.error = StackDevice(control, stack, faults, answer);
            break;
        case proto::kAudioGateway:
            answer.error = AudioGateway(control, stack, faults);
            break;
        case proto::kSpeakerphoneWave:
            answer.error = SpeakerphoneWave(control, waves, faults);
            break;
        default:
            answer.error = ERROR_INVALID_HANDLE;
            break;
    }
    // A failed list hands nothing to copy.
    if (answer.error != ERROR_SUCCESS) answer.entryCount = 0;
    return answer;
}

}  // namespace handheld
