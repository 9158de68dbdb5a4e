// The Bluetooth requests: BthGetMode, BthSetMode and the radio's failure injection.
#include "server/bluetooth_requests.h"

#include <ce/types.h>

namespace handheld {

using proto::MessageId;

proto::Result AnswerBluetoothRequest(BluetoothRadio& radio, const proto::Frame& frame,
                                     bool automation) {
    auto result = proto::Zeroed<proto::Result>();
    switch (frame.Id()) {
        case MessageId::BthGetMode:
            result.value = radio.mode();
            break;
        case MessageId::BthSetMode: {
            bool changed = false;
            result.error = radio.SetMode(frame.As<proto::BthMode>().mode, changed);
            result.value = changed ? 1 : 0;
            break;
        }
        case MessageId::BthRadioFault: {
            // A program of the device cannot break its own radio; only the test bench can.
            if (!automation) {
                result.error = ERROR_ACCESS_DENIED;
                break;
            }
            const auto& fault = frame.As<proto::BthRadioFault>();
            radio.InjectFailure(fault.error, fault.count);
            result.value = 1;
            break;
        }
        default:
            result.error = ERROR_NOT_SUPPORTED;
            break;
    }
    return result;
}

}  // namespace handheld
