// The client side of the stack's stream devices ("BTD0:", "BAG0:", "WAV1:"): DeviceIoControl
// on a handle of one of them. The blocks that carry pointers to the caller's memory are
// marshalled here; the device server never sees a pointer of a client.
#pragma once

#include <ce/types.h>

#include <cstdint>

namespace ce::drivers {

// device: proto::StackDevice. TRUE on success; FALSE with the last error set to the device's
// error (ce/bluetooth.h lists them), or ERROR_SERVICE_NOT_ACTIVE without a device server.
BOOL StackDeviceControl(uint32_t device, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                        DWORD outSize, LPDWORD returned);

}  // namespace ce::drivers
