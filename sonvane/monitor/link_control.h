// The monitor's operations on Bluetooth links: whether a headset is in range, connecting and
// authenticating it, closing every baseband connection, and whether a synchronous (SCO) audio
// link exists. Devices are named by the address text of the menu document (12 hex digits).
#pragma once

#include <ce/bluetooth.h>
#include <ce/types.h>

// Reads an address text: exactly 12 hexadecimal digits (either case) followed by the end of the
// text or a space. The 48-bit value lands in the low bits, the upper 16 bits stay zero.
bool ParseBtAddr(const WCHAR* text, BT_ADDR* address);

// 1 when the stack answers a signal-strength request for the device, else 0 (also for a text
// that is not an address, or when there is no stack).
int CO_HeadsetInRange(const WCHAR* addressText);
// Makes a baseband connection, authenticates, closes the connection again; 1 when the
// authentication succeeded.
int CO_ConnectHeadset(const WCHAR* addressText);
// Closes the baseband connections (at most the first 5); 1 when they could be listed.
int CO_CloseActiveConnections();
// 1 when one of the baseband connections carries an SCO audio link.
int CheckSCOStatus();
