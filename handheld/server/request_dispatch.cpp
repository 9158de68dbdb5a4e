// The dispatch table, built from the catalogue: each row that travels to the server names its
// handler On<name>, so a message added without one does not compile. The area headers declare
// the handlers; a new area adds its header here.
#include "server/request_dispatch.h"

#include "server/audio_requests.h"
#include "server/automation_requests.h"
#include "server/bluetooth_requests.h"
#include "server/event_requests.h"
#include "server/fault_requests.h"
#include "server/message_requests.h"
#include "server/modem_requests.h"
#include "server/process_requests.h"
#include "server/screen_requests.h"
#include "server/window_requests.h"

#include <ce/types.h>

namespace handheld {
namespace {

using Handler = void (*)(const RequestContext&, const proto::Frame&);

template <MessageId Id, void (*On)(Request<Id>&)>
void Call(const RequestContext& context, const proto::Frame& frame) {
    Request<Id> request(context, frame.As<typename proto::PayloadOf<Id>::Type>());
    On(request);
}

// Messages that only travel to clients have no handler; the codec never lets one arrive here.
#define CE_SERVER_HANDLER(name, payload, way, answer, sender) CE_SERVER_HANDLER_##way(name)
#define CE_SERVER_HANDLER_ToServer(name) &Call<MessageId::name, &On##name>,
#define CE_SERVER_HANDLER_Both(name) &Call<MessageId::name, &On##name>,
#define CE_SERVER_HANDLER_ToClient(name) nullptr,
constexpr Handler kHandlers[] = {CE_PROTOCOL_MESSAGES(CE_SERVER_HANDLER)};
#undef CE_SERVER_HANDLER
#undef CE_SERVER_HANDLER_ToServer
#undef CE_SERVER_HANDLER_Both
#undef CE_SERVER_HANDLER_ToClient
static_assert(sizeof kHandlers / sizeof kHandlers[0] == static_cast<size_t>(MessageId::Count));

}  // namespace

void Dispatch(const RequestContext& context, const proto::Frame& frame) {
    RequestContext r = context;
    MessageId id = frame.Id();
    Handler handler = kHandlers[static_cast<uint32_t>(id)];
    // A connection says who it is first, and once.
    bool greeting = id == MessageId::Hello;
    if (handler == nullptr || greeting == r.connection.greeted()) {
        r.Drop();
        return;
    }
    // Only the automation endpoint may send these; a program's request is refused, a program's
    // notice ends its connection.
    if (proto::AutomationOnly(id) && !r.connection.automation()) {
        if (proto::RowOf(id).answer == proto::answers::None) {
            r.Drop();
        } else {
            r.Refuse(ERROR_ACCESS_DENIED);
        }
        return;
    }
    handler(context, frame);
}

}  // namespace handheld
