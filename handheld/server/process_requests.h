// The process requests: a connection's greeting (the thread and program behind it), starting
// device programs, listing, ending and asking after processes, opening process handles, and a
// program's exit code.
#pragma once

#include "server/request_context.h"

namespace handheld {

void OnHello(Request<MessageId::Hello>& r);
void OnSpawn(Request<MessageId::Spawn>& r);
void OnListProcess(Request<MessageId::ListProcess>& r);
void OnTerminateProcess(Request<MessageId::TerminateProcess>& r);
void OnQueryProcess(Request<MessageId::QueryProcess>& r);
void OnOpenProcess(Request<MessageId::OpenProcess>& r);
void OnReportExitCode(Request<MessageId::ReportExitCode>& r);

}  // namespace handheld
