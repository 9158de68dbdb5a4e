// The named-event requests, handed to the server's named events.
#include "server/event_requests.h"

#include <ce/types.h>

namespace handheld {

void OnEventCreate(Request<MessageId::EventCreate>& r) {
    r.Answer(r.device.events.Open(r.connection.pid(), r.payload));
}

void OnEventChange(Request<MessageId::EventChange>& r) {
    bool ok = r.device.events.Change(r.connection.pid(), r.payload);
    r.Answer(ok, ok ? 0 : ERROR_INVALID_HANDLE);
}

// Answered by the named events when an event is signalled or the time runs out.
void OnEventWait(Request<MessageId::EventWait>& r) {
    r.device.events.Wait(r.connection.id(), r.seq, r.payload, NamedEvents::Clock::now());
}

void OnWithdrawWait(Request<MessageId::WithdrawWait>& r) {
    r.device.events.Withdraw(r.connection.id(), r.payload.seq);
}

void OnEventQuery(Request<MessageId::EventQuery>& r) {
    r.Answer(r.device.events.WaitersOf(proto::GetText(r.payload.name)));
}

}  // namespace handheld
