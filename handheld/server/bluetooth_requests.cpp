// The Bluetooth requests, answered from the stack's radio.
#include "server/bluetooth_requests.h"

namespace handheld {

void OnBthGetMode(Request<MessageId::BthGetMode>& r) {
    r.Answer(r.device.radio.mode());
}

// An unknown mode is refused with ERROR_INVALID_PARAMETER; the caller is not dropped.
void OnBthSetMode(Request<MessageId::BthSetMode>& r) {
    bool changed = false;
    uint32_t error = r.device.radio.SetMode(r.payload.mode, changed);
    r.Answer(changed ? 1 : 0, error);
}

}  // namespace handheld
