// The drivers of the stack's stream devices "BTD0:", "BAG0:" and "WAV1:": each DeviceIoControl
// goes to the device server as the control code and the caller's block, with the pointer that a
// list request carries replaced by 0. The answer's outputs are written back into the caller's
// block, and the listed entries into the caller's array here, in the calling process.
#include "bluetooth/stack_device_drivers.h"

#include "kernel/stream_device.h"
#include "server_link/thread_link.h"

#include <ce/bluetooth.h>
#include <ce/wave.h>

#include <algorithm>
#include <cstring>

namespace ce::drivers {
namespace {

// Where the outputs of the stack device's block start (every input lies before them).
constexpr size_t kOutputOffset = 8;
constexpr size_t kArrayOffset = 4;

bool IsListCode(DWORD code) {
    return code == IOCTL_BTD_LIST_CONNECTION_HANDLES || code == IOCTL_BTD_LIST_CONNECTIONS;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

BOOL StackDeviceControl(uint32_t device, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                        DWORD outSize, LPDWORD returned) {
    if (returned != nullptr) *returned = 0;
    if (in == nullptr) inSize = 0;
    auto request = proto::Zeroed<proto::DeviceControl>();
    request.device = device;
    request.code = code;
    request.inputSize = inSize;
    if (inSize > 0) std::memcpy(request.input, in, std::min<size_t>(inSize, sizeof request.input));

    // A list request names the caller's array: it stays here, the server gets 0 in its place.
    const bool list = device == proto::kStackDevice && IsListCode(code) && inSize >= BTD_BLOCK_SIZE;
    DWORD capacity = 0;
    void* array = nullptr;
    if (list) {
        std::memcpy(&capacity, request.input, sizeof capacity);
        std::memcpy(&array, request.input + kArrayOffset, sizeof array);
        if (capacity > 0 && array == nullptr) return Fail(ERROR_INVALID_PARAMETER);
        std::memset(request.input + kArrayOffset, 0, sizeof array);
    }

    DWORD lastError = GetLastError();
    window::ThreadLink* link = window::ThreadLink::Get();
    SetLastError(lastError);
    proto::DeviceControlAnswer answer{};
    if (link == nullptr || !link->Request<proto::MessageId::DeviceControl>(request, answer)) {
        return Fail(ERROR_SERVICE_NOT_ACTIVE);
    }

    // The stack device writes its outputs into the caller's block; a list that did not fit
    // still says how many there are.
    const bool written =
        answer.error == ERROR_SUCCESS || (list && answer.error == ERROR_INSUFFICIENT_BUFFER);
    if (device == proto::kStackDevice && inSize >= BTD_BLOCK_SIZE && written) {
        std::memcpy(static_cast<BYTE*>(in) + kOutputOffset, answer.output + kOutputOffset,
                    BTD_BLOCK_SIZE - kOutputOffset);
    }
    if (answer.error != ERROR_SUCCESS) return Fail(answer.error);
    if (list) {
        const size_t entrySize =
            code == IOCTL_BTD_LIST_CONNECTIONS ? sizeof(BTD_CONNECTION) : sizeof(WORD);
        const size_t count =
            std::min<size_t>({answer.entryCount, capacity, proto::kMaxListedLinks});
        if (count > 0) std::memcpy(array, answer.entries, count * entrySize);
    }
    if (device == proto::kSpeakerphoneWave && out != nullptr && outSize >= sizeof(DWORD)) {
        const DWORD done = MMSYSERR_NOERROR;
        std::memcpy(out, &done, sizeof done);
        if (returned != nullptr) *returned = sizeof done;
    }
    return TRUE;
}

}  // namespace ce::drivers

// ---- the driver table's entries -----------------------------------------------------------------
// CreateFileW on "BTD0:", "BAG0:" or "WAV1:" makes a handle whose DeviceIoControl goes to the
// device above; the stack lives in the server, so a handle holds nothing but which device it is.
namespace ce::drivers {
namespace {

class StackStreamHandle : public kernel::StreamHandle {
  public:
    explicit StackStreamHandle(uint32_t device) : device_(device) {}
    BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                   DWORD* returned) override {
        // The stack writes its outputs into the caller's block, as on the handheld.
        return StackDeviceControl(device_, code, const_cast<void*>(in), inSize, out, outSize,
                                  returned);
    }

  private:
    uint32_t device_;
};

std::shared_ptr<kernel::StreamHandle> OpenStack(std::u16string_view, DWORD, DWORD&) {
    return std::make_shared<StackStreamHandle>(proto::kStackDevice);
}
std::shared_ptr<kernel::StreamHandle> OpenGateway(std::u16string_view, DWORD, DWORD&) {
    return std::make_shared<StackStreamHandle>(proto::kAudioGateway);
}
std::shared_ptr<kernel::StreamHandle> OpenSpeakerphoneWave(std::u16string_view, DWORD, DWORD&) {
    return std::make_shared<StackStreamHandle>(proto::kSpeakerphoneWave);
}

CE_STREAM_DRIVER(BTD_DEVICE_NAME, OpenStack);
CE_STREAM_DRIVER(BAG_DEVICE_NAME, OpenGateway);
CE_STREAM_DRIVER(WAV_SPEAKERPHONE_DEVICE_NAME, OpenSpeakerphoneWave);

}  // namespace
}  // namespace ce::drivers
