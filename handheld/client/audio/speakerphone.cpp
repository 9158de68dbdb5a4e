// GetSpeakerphoneMode and SetSpeakerphoneMode: the phone-services library's way to the
// speakerphone that the device server keeps (the wave device "WAV1:" toggles the same one).
#include "server_link/thread_link.h"

#include <ce/handheld.h>

namespace ce {
namespace {

DWORD AskSpeakerphone(uint32_t op, DWORD mode, DWORD& answer) {
    DWORD lastError = GetLastError();
    window::ThreadLink* link = window::ThreadLink::Get();
    SetLastError(lastError);
    if (link == nullptr) return ERROR_SERVICE_NOT_ACTIVE;
    auto request = proto::Zeroed<proto::Speakerphone>();
    request.op = op;
    request.mode = mode;
    uint32_t error = 0;
    int64_t value = link->RequestValue<proto::MessageId::Speakerphone>(request, 0, &error);
    if (error == ERROR_BROKEN_PIPE) return ERROR_SERVICE_NOT_ACTIVE;
    answer = static_cast<DWORD>(value);
    return error;
}

}  // namespace

DWORD GetSpeakerphoneMode(DWORD& mode) {
    DWORD answer = 0;
    DWORD error = AskSpeakerphone(proto::kSpeakerphoneGet, 0, answer);
    if (error == ERROR_SUCCESS) mode = answer;
    return error;
}

DWORD SetSpeakerphoneMode(DWORD mode) {
    if (mode > 1) return ERROR_INVALID_PARAMETER;
    DWORD unused = 0;
    return AskSpeakerphone(proto::kSpeakerphoneSet, mode, unused);
}

}  // namespace ce
