// What a request handler gets: the request's context (the connection it came on, its sequence
// number, the descriptor attached to it, the server's parts) and, typed by the catalogue row of
// the message, its payload and the one answer it may give.
//
// A handler of message X is a function `void OnX(Request<MessageId::X>& r)` declared in its
// area's header (window_requests.h, ...); request_dispatch.cpp calls it for every frame of X.
// The handler validates its own input, acts on r.device, and answers with r.Answer(...) (the
// answer type of X's row, checked by the compiler), or refuses with r.Refuse(error), or drops a
// connection that sent what it may never send with r.Drop(). Notices answer nothing.
#pragma once

#include "protocol/codec.h"
#include "server/connection.h"
#include "server/server_parts.h"

#include <cstdint>

namespace handheld {

using proto::MessageId;

class RequestContext {
  public:
    RequestContext(ServerParts& parts, Connection& from, uint32_t sequence, int descriptor)
        : device(parts), connection(from), seq(sequence), attached(descriptor) {}

    ServerParts& device;
    Connection& connection;
    // The request's number; its answer repeats it (0 for a notice).
    const uint32_t seq;
    // The descriptor that came with the frame, or -1; closed by the loop after the handler.
    const int attached;

    // Hands a frame to a connection (another client, or this one outside of an answer).
    void Deliver(uint32_t to, const proto::Packet& packet) { device.loop.Deliver(to, packet); }
    // Something shown on the screen has changed: composite again.
    void MarkScreenDirty() { device.screenDirty = true; }
    // The connection sent what it may not send: it is closed after this frame.
    void Drop() { device.loop.Drop(connection.id()); }
    // Refuses the request: a Result carrying the error (any request may be refused so).
    void Refuse(uint32_t error) {
        auto result = proto::Zeroed<proto::Result>();
        result.error = error;
        Send<proto::MessageId::Result>(result);
    }

  protected:
    template <proto::MessageId AnswerId>
    void Send(const typename proto::PayloadOf<AnswerId>::Type& payload) {
        device.loop.Deliver(connection.id(), proto::Pack<AnswerId>(seq, payload));
    }
    template <proto::MessageId AnswerId>
    void SendWithFd(const typename proto::PayloadOf<AnswerId>::Type& payload, int fd) {
        device.loop.DeliverWithFd(connection.id(), proto::Pack<AnswerId>(seq, payload), fd);
    }
};

// The request of catalogue row Id: its payload and its typed answer.
template <proto::MessageId Id>
class Request : public RequestContext {
  public:
    using Payload = typename proto::PayloadOf<Id>::Type;
    static constexpr proto::MessageId kAnswer = proto::kAnswerOf<Id>;

    Request(const RequestContext& context, const Payload& body)
        : RequestContext(context), payload(body) {}

    const Payload& payload;

    // The answer the catalogue names for Id.
    void Answer(const proto::AnswerOf<Id>& answer) requires(proto::kIsRequest<Id> &&
                                                            !proto::CarriesFd(kAnswer)) {
        Send<kAnswer>(answer);
    }
    // A Result answer: its value and error number (0: success).
    void Answer(int64_t value, uint32_t error = 0) requires(kAnswer == proto::MessageId::Result) {
        auto result = proto::Zeroed<proto::Result>();
        result.value = value;
        result.error = error;
        Send<proto::MessageId::Result>(result);
    }
    // An answer that carries a descriptor of the server (which stays open here).
    void AnswerWithFd(const proto::AnswerOf<Id>& answer,
                      int fd) requires(proto::kIsRequest<Id>&& proto::CarriesFd(kAnswer)) {
        SendWithFd<kAnswer>(answer, fd);
    }
};

}  // namespace handheld
