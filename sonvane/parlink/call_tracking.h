// Call state tracking: the handlers of the line messages about calls (state changes, caller id,
// rings, digits), which keep the three call slots and the network state and raise the call
// events, and the call-information query they share.
//
// The handlers run on the event thread with the library lock held and release it only while an
// event is delivered; afterwards they work from the slots as they are then, because the
// consumer's callback may have answered or dropped a call in the meantime.
#pragma once

#include <ce/tapi.h>

// Asks for the owner privilege on a call, so that it can be answered, held and dropped; a
// refusal is logged.
void TakeCallOwnership(HCALL call);

// Fills the call-information buffer of the line state for one call: 0, 14 or the platform's
// error.
LONG GetCallInfo(HCALL call);

void TapiEventCallStateChange(const LINEMESSAGE& message);  // LINE_CALLSTATE
void TapiEventCallInfo(const LINEMESSAGE& message);         // LINE_CALLINFO
void TapiEventRing(const LINEMESSAGE& message);             // LINE_LINEDEVSTATE
void TapiEventDigit(const LINEMESSAGE& message);            // LINE_MONITORDIGITS
