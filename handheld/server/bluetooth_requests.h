// The Bluetooth requests: the radio's mode, the device controls of the stack's stream devices,
// pairing from the Bluetooth settings, and the test bench's view of the stack and the devices
// around the handheld. One handler per request, each checking its own input; the faults come from
// the fault plan (fault_requests.h).
#pragma once

#include "server/request_context.h"

namespace handheld {

void OnBthGetMode(Request<MessageId::BthGetMode>& r);
void OnBthSetMode(Request<MessageId::BthSetMode>& r);
void OnDeviceControl(Request<MessageId::DeviceControl>& r);
void OnBtAddDevice(Request<MessageId::BtAddDevice>& r);
void OnBtDeviceAction(Request<MessageId::BtDeviceAction>& r);
void OnBtQueryStack(Request<MessageId::BtQueryStack>& r);
void OnBtListDevice(Request<MessageId::BtListDevice>& r);
void OnBtBond(Request<MessageId::BtBond>& r);

}  // namespace handheld
