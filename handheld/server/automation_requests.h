// The requests only the automation endpoint may send that belong to no other area: stopping
// the device.
#pragma once

#include "server/request_context.h"

namespace handheld {

void OnStopDevice(Request<MessageId::StopDevice>& r);

}  // namespace handheld
