// BthGetMode and BthSetMode: the radio of the device's Bluetooth stack, which the device server
// keeps. Each call goes through the calling thread's connection. The error number is the result;
// the caller's last error is left as it was, as the stack's utility functions do.
#include "server_link/thread_link.h"

#include <ce/bluetooth.h>

namespace {

using proto::MessageId;

bool IsKnownMode(DWORD mode) {
    return mode == BTH_POWER_OFF || mode == BTH_CONNECTABLE || mode == BTH_DISCOVERABLE;
}

// The stack's answer to one request; a device without a server (or one that went away) has no
// stack to answer.
template <MessageId Id>
int AskStack(const typename proto::PayloadOf<Id>::Type& request, int64_t& value) {
    DWORD lastError = GetLastError();
    ce::window::ThreadLink* link = ce::window::ThreadLink::Get();
    SetLastError(lastError);
    if (link == nullptr) return ERROR_SERVICE_NOT_ACTIVE;
    uint32_t error = 0;
    value = link->RequestValue<Id>(request, -1, &error);
    if (error == ERROR_BROKEN_PIPE) return ERROR_SERVICE_NOT_ACTIVE;
    return static_cast<int>(error);
}

}  // namespace

extern "C" int BthGetMode(DWORD* mode) {
    if (mode == nullptr) return ERROR_INVALID_PARAMETER;
    int64_t value = 0;
    int error = AskStack<MessageId::BthGetMode>(proto::Zeroed<proto::Empty>(), value);
    if (error != ERROR_SUCCESS) return error;
    *mode = static_cast<DWORD>(value);
    return ERROR_SUCCESS;
}

extern "C" int BthSetMode(DWORD mode) {
    // Refused here already, so that a bad mode never costs a trip to the server.
    if (!IsKnownMode(mode)) return ERROR_INVALID_PARAMETER;
    auto request = proto::Zeroed<proto::BthMode>();
    request.mode = mode;
    int64_t changed = 0;
    return AskStack<MessageId::BthSetMode>(request, changed);
}
