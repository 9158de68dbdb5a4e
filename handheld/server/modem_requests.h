// The phone's requests: the line functions and the SMS functions of the device's programs, and
// the automation of the cellular network (a call arrives, the remote side answers or hangs up,
// the radio and registration change, the data port, what the modem shows), all answered by the
// modem of the server's parts.
#pragma once

#include "server/request_context.h"

namespace handheld {

// Declares one handler per kind of request, with the message id as part of the parameter's type,
// so a request of one kind cannot be passed to the handler of another. The handlers return
// nothing: success and failure both go back through the request. Programs must follow an order,
// because later requests name what earlier ones gave out: LineInitialize yields the application,
// LineOpen takes it and yields a line, and LineMakeCall takes the line and yields a call.
void OnLineInitialize(Request<MessageId::LineInitialize>& r);
void OnLineShutdown(Request<MessageId::LineShutdown>& r);
void OnLineGetMessage(Request<MessageId::LineGetMessage>& r);
void OnLineNegotiateAPIVersion(Request<MessageId::LineNegotiateAPIVersion>& r);
void OnLineGetDevCaps(Request<MessageId::LineGetDevCaps>& r);
void OnLineOpen(Request<MessageId::LineOpen>& r);
void OnLineClose(Request<MessageId::LineClose>& r);
void OnLineSetStatusMessages(Request<MessageId::LineSetStatusMessages>& r);
void OnLineGetLineDevStatus(Request<MessageId::LineGetLineDevStatus>& r);
void OnLineMakeCall(Request<MessageId::LineMakeCall>& r);
void OnLineAnswer(Request<MessageId::LineAnswer>& r);
void OnLineHold(Request<MessageId::LineHold>& r);
void OnLineUnhold(Request<MessageId::LineUnhold>& r);
void OnLineSwapHold(Request<MessageId::LineSwapHold>& r);
void OnLineDrop(Request<MessageId::LineDrop>& r);
void OnLineRedirect(Request<MessageId::LineRedirect>& r);
void OnLineBlindTransfer(Request<MessageId::LineBlindTransfer>& r);
void OnLineGenerateDigits(Request<MessageId::LineGenerateDigits>& r);
void OnLineMonitorDigits(Request<MessageId::LineMonitorDigits>& r);
void OnLineSetCallPrivilege(Request<MessageId::LineSetCallPrivilege>& r);
void OnLineDeallocateCall(Request<MessageId::LineDeallocateCall>& r);
void OnLineGetCallInfo(Request<MessageId::LineGetCallInfo>& r);
// Unlike its neighbours, a failure here is a refusal of the request and not a result field inside
// the answer.
void OnLineGetDataPort(Request<MessageId::LineGetDataPort>& r);
void OnLineGetEquipmentState(Request<MessageId::LineGetEquipmentState>& r);
void OnLineSetEquipmentState(Request<MessageId::LineSetEquipmentState>& r);
void OnLineGetRegisterStatus(Request<MessageId::LineGetRegisterStatus>& r);
void OnLineRegister(Request<MessageId::LineRegister>& r);
void OnLineUnregister(Request<MessageId::LineUnregister>& r);
void OnLineGetCurrentOperator(Request<MessageId::LineGetCurrentOperator>& r);
void OnLineGetGeneralInfo(Request<MessageId::LineGetGeneralInfo>& r);
void OnLineGetMuteState(Request<MessageId::LineGetMuteState>& r);
void OnLineSetMuteState(Request<MessageId::LineSetMuteState>& r);
// The handle given out here is a separate one from the line handles, and SmsSend and SmsClose take
// it.
void OnSmsOpen(Request<MessageId::SmsOpen>& r);
void OnSmsSend(Request<MessageId::SmsSend>& r);
void OnSmsClose(Request<MessageId::SmsClose>& r);

// From here on the requests act without a calling process, so they are not tied to the program
// that owns a call.
void OnPhoneIncoming(Request<MessageId::PhoneIncoming>& r);
void OnPhoneRevealCallerId(Request<MessageId::PhoneRevealCallerId>& r);
void OnPhoneRing(Request<MessageId::PhoneRing>& r);
void OnPhoneRemoteAnswer(Request<MessageId::PhoneRemoteAnswer>& r);
void OnPhoneRemoteHangup(Request<MessageId::PhoneRemoteHangup>& r);
void OnPhoneRemoteDigits(Request<MessageId::PhoneRemoteDigits>& r);
void OnPhoneSet(Request<MessageId::PhoneSet>& r);
void OnPhoneDataSend(Request<MessageId::PhoneDataSend>& r);
// May need several requests for one call's data, since each answer holds a limited piece.
void OnPhoneDataReceived(Request<MessageId::PhoneDataReceived>& r);
void OnPhoneGetState(Request<MessageId::PhoneGetState>& r);
// The three list requests return one entry per index and mark the end with an entry whose exists
// is 0.
void OnPhoneListLine(Request<MessageId::PhoneListLine>& r);
void OnPhoneListCall(Request<MessageId::PhoneListCall>& r);
void OnPhoneListSms(Request<MessageId::PhoneListSms>& r);

}  // namespace handheld
