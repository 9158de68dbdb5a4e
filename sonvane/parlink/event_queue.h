// The one path by which the library tells its consumer something: NetworkEvent appends the event
// to a bounded queue of 30 (polled with CheckNetworkEvent) and hands it at once to the registered
// callback (SetNetworkEventCallback).
#pragma once

#include <ce/types.h>

// The number of events the queue keeps; a new event beyond them pushes out the oldest.
inline constexpr DWORD PARLINK_EVENT_QUEUE_LENGTH = 30;

// Queues and delivers one event on the calling thread. Never called with the library lock held:
// the callback may call the library's exports.
void NetworkEvent(DWORD code, const BYTE* payload, DWORD size);

// Whether the calling thread is inside the consumer's callback.
bool DeliveringEvent();
