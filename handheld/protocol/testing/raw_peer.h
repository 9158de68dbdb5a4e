// A client of the device socket that writes its frames by hand, for the tests of how the
// server treats clients that misbehave: frames that travel the wrong way or come out of turn,
// descriptors a frame must not carry, frames cut short, bytes that are no frame at all, and
// connections that vanish mid-conversation. It lives beside the codec so that no test builds a
// frame itself; anything well-behaved talks to a device through libce or the automation client.
#pragma once

#include "protocol/transport.h"

#include <string>

namespace proto {

class RawPeer {
  public:
    // Connects to the device server of deviceRoot and, unless greet is false, greets it as a
    // program (an empty Hello) and waits for the answer; ok() says whether both worked.
    explicit RawPeer(const std::string& deviceRoot, bool greet = true);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool ok() const { return ok_; }

    // Sends message Id with the next sequence number, whichever way its catalogue row lets it
    // travel, with attached (a descriptor of this process, which stays open here) passed along
    // when it is not -1, whether the message carries one or not. False when the send failed.
    template <MessageId Id>
    bool Send(const typename PayloadOf<Id>::Type& payload, int attached = -1) {
        return SendPacketOf(Pack<Id>(++seq_, payload), attached);
    }
    // Sends request Id (see Send) and reads until the frame of its sequence number; true with
    // answer filled when that frame is the answer the catalogue names for Id. False when the
    // server dropped the connection or answered with something else.
    template <MessageId Id>
    requires kIsRequest<Id>
    bool Request(const typename PayloadOf<Id>::Type& payload, AnswerOf<Id>& answer,
                 int attached = -1) {
        Frame frame;
        return Send<Id>(payload, attached) && ReceiveAnswer(seq_, frame) &&
               ReadAnswer<Id>(frame, answer);
    }

    // Frames the server must refuse whatever the connection's state.
    // The first half of message Id's frame.
    template <MessageId Id>
    bool SendFirstHalf(const typename PayloadOf<Id>::Type& payload) {
        Packet packet = Pack<Id>(++seq_, payload);
        return SendBytes(packet.bytes, packet.size / 2);
    }
    // A few bytes that are no frame.
    bool SendGarbage();
    // A frame longer than the longest the protocol allows.
    bool SendOversized();

    // The next frame the server sends; false when the connection ends or brings a bad frame.
    bool Receive(Frame& frame);
    // Whether the server dropped the connection: reads (and skips) frames until end of stream.
    bool Dropped();
    // Goes away at once, whatever the server was waiting for.
    void Close();

  private:
    bool SendPacketOf(const Packet& packet, int attached);
    bool SendBytes(const void* bytes, size_t size);
    bool ReceiveAnswer(uint32_t seq, Frame& frame);

    int fd_ = -1;
    uint32_t seq_ = 0;
    bool ok_ = false;
};

}  // namespace proto
