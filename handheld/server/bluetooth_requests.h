// The Bluetooth requests: the radio's mode. The stack grows here, one handler per request; its
// faults come from the fault plan (fault_requests.h).
#pragma once

#include "server/request_context.h"

namespace handheld {

void OnBthGetMode(Request<MessageId::BthGetMode>& r);
void OnBthSetMode(Request<MessageId::BthSetMode>& r);

}  // namespace handheld
