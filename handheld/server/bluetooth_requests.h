// The Bluetooth requests: the radio's mode and the failure injected into it. The stack grows
// here, one handler per request.
#pragma once

#include "server/request_context.h"

namespace handheld {

void OnBthGetMode(Request<MessageId::BthGetMode>& r);
void OnBthSetMode(Request<MessageId::BthSetMode>& r);
void OnBthRadioFault(Request<MessageId::BthRadioFault>& r);

}  // namespace handheld
