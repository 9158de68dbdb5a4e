// The fault-plan requests: the automation endpoint arms and clears faults (a program of the
// device cannot break its own device; the dispatch lets only the automation endpoint send
// SetFault), and a platform function inside a program takes the fault armed for its call.
#pragma once

#include "server/request_context.h"

namespace handheld {

void OnSetFault(Request<MessageId::SetFault>& r);
void OnTakeFault(Request<MessageId::TakeFault>& r);

}  // namespace handheld
