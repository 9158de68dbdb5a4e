// The automation requests.
#include "server/automation_requests.h"

namespace handheld {

// Ends every device program, answers, and ends the loop (which then removes the socket).
void OnStopDevice(Request<MessageId::StopDevice>& r) {
    r.device.processes.TerminateAll();
    r.Answer(1);
    r.connection.Flush();
    r.device.loop.Stop();
}

}  // namespace handheld
