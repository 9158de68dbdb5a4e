// Radio, registration and network information of the phone module: the exports that read and set
// them, and HardwareEvent, which turns the module's radio and registration changes into events.
#pragma once

#include <ce/tapi.h>

// LINE_DEVSPECIFIC, on the event thread with the lock held.
void HardwareEvent(const LINEMESSAGE& message);
