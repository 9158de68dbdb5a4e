// The fault-plan requests, applied to the server's one fault plan.
#include "server/fault_requests.h"

#include <ce/types.h>
#include <ce/wstring.h>

namespace handheld {

// Translates the fault messages into calls on the device's FaultPlan, turning their names into the
// UTF-8 keys it looks up.
void OnSetFault(Request<MessageId::SetFault>& r) {
    std::string area = ce::ToUtf8(proto::GetText(r.payload.area));
    std::string operation = ce::ToUtf8(proto::GetText(r.payload.operation));
    FaultPlan& faults = r.device.faults;
    if (r.payload.error != 0) {
        // Take matches the exact pair, so a fault is armed only with both names given.
        if (area.empty() || operation.empty()) {
            r.Answer(0, ERROR_INVALID_PARAMETER);
            return;
        }
        faults.Arm(area, operation, r.payload.error, r.payload.count);
    } else if (!operation.empty()) {
        faults.Arm(area, operation, 0, 0);
    } else {
        // Error 0 without an operation disarms the whole area, or everything when the area is
        // empty too.
        faults.Clear(area);
    }
    r.Answer(1);
}

void OnTakeFault(Request<MessageId::TakeFault>& r) {
    r.Answer(r.device.faults.Take(ce::ToUtf8(proto::GetText(r.payload.area)),
                                  ce::ToUtf8(proto::GetText(r.payload.operation))));
}

}  // namespace handheld
