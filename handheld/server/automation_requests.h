// The requests only the automation endpoint may send that belong to no other area: stopping
// the device (device_stop.h).
#pragma once

#include "server/request_context.h"

namespace handheld {

// Asks every program of the device to close and begins the stop; answered once it is complete.
void OnStopDevice(Request<MessageId::StopDevice>& r);

// The rest of a stop under way, called by the loop after every iteration: once no program is
// left (or the ones left are killed), whoever asked learns which closed and which were killed,
// and the loop ends.
void ContinueStop(ServerParts& device);

}  // namespace handheld
