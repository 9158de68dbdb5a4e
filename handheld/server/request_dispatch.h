// The one dispatch of the device server: every frame that arrives on a connection goes through
// Dispatch, which applies the rules common to all messages (a greeting first and only once; the
// automation-only rule) and calls the message's handler.
#pragma once

#include "server/request_context.h"

namespace handheld {

void Dispatch(const RequestContext& context, const proto::Frame& frame);

}  // namespace handheld
