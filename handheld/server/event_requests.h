// The named-event requests: creating and opening, setting, resetting, pulsing and closing,
// waiting and giving a wait up, and (automation) counting the threads that wait on one.
#pragma once

#include "server/request_context.h"

namespace handheld {

void OnEventCreate(Request<MessageId::EventCreate>& r);
void OnEventChange(Request<MessageId::EventChange>& r);
void OnEventWait(Request<MessageId::EventWait>& r);
void OnWithdrawWait(Request<MessageId::WithdrawWait>& r);
void OnEventQuery(Request<MessageId::EventQuery>& r);

}  // namespace handheld
