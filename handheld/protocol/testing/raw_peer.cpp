// RawPeer: the hand-written frames of the misbehaving-client tests.
#include "protocol/testing/raw_peer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace proto {

// Drives one connection by hand: packed frames leave through SendPacketOf, raw bytes through
// SendBytes, and replies come back through ReceiveFrame. The seq_ counter numbers the packed
// frames, which lets a request find its answer. The greeting takes number 1; a failed connect
// leaves fd_ at -1 and ok_ false.
RawPeer::RawPeer(const std::string& deviceRoot, bool greet) {
    fd_ = ConnectToDevice(deviceRoot);
    if (fd_ < 0) return;
    Result answer{};
    ok_ = !greet || Request<MessageId::Hello>(Zeroed<Hello>(), answer);
}

RawPeer::~RawPeer() {
    Close();
}

void RawPeer::Close() {
    if (fd_ >= 0) close(fd_);
    // Forgetting the number keeps the destructor, after an explicit Close, from closing a
    // descriptor that has since reused it.
    fd_ = -1;
}

bool RawPeer::SendPacketOf(const Packet& packet, int attached) {
    if (attached < 0) return SendPacket(fd_, packet);
    return SendPacketWithFd(fd_, packet, attached) == static_cast<ssize_t>(packet.size);
}

bool RawPeer::SendBytes(const void* bytes, size_t size) {
    for (;;) {
        ssize_t sent = send(fd_, bytes, size, MSG_NOSIGNAL);
        if (sent == static_cast<ssize_t>(size)) return true;
        if (sent < 0 && errno == EINTR) continue;
        return false;
    }
}

bool RawPeer::SendGarbage() {
    const unsigned char garbage[] = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x11, 0x22};
    return SendBytes(garbage, sizeof garbage);
}

bool RawPeer::SendOversized() {
    const std::vector<unsigned char> zeros(kMaxFrame + 100, 0);
    return SendBytes(zeros.data(), zeros.size());
}

bool RawPeer::Receive(Frame& frame) {
    return ReceiveFrame(fd_, Toward::Client, frame, true) == ReceiveStatus::kFrame;
}

bool RawPeer::ReceiveAnswer(uint32_t seq, Frame& frame) {
    for (;;) {
        if (!Receive(frame)) return false;
        // Frames with other numbers are discarded: while waiting for 3, one numbered 0 is read and
        // lost to later Receive calls.
        if (frame.header.seq == seq) return true;
    }
}

bool RawPeer::Dropped() {
    Frame frame;
    for (;;) {
        auto status = ReceiveFrame(fd_, Toward::Client, frame, true);
        if (status == ReceiveStatus::kClosed) return true;
        if (status != ReceiveStatus::kFrame) return false;
    }
}

}  // namespace proto
