// The device socket: its place in the device root, connecting, listening, and sending and
// receiving single frames over SOCK_SEQPACKET.
#pragma once

#include "protocol/codec.h"

#include <sys/types.h>

#include <string>

namespace proto {

std::string SocketPath(const std::string& deviceRoot);

// A connected socket to the device server of deviceRoot, or -1 with errno set.
int ConnectToDevice(const std::string& deviceRoot);
// A listening, non-blocking socket at path (an old socket file there is replaced), or -1.
int ListenAt(const std::string& path);

// Sends one frame; false when the peer is gone or the socket would block (non-blocking fds).
bool SendPacket(int fd, const Packet& packet);
// Sends one frame with attached (a descriptor of this process, which stays open here) passed
// along as SCM_RIGHTS. flags are added to MSG_NOSIGNAL (e.g. MSG_DONTWAIT). Returns what
// sendmsg returned.
ssize_t SendPacketWithFd(int fd, const Packet& packet, int attached, int flags = 0);

enum class ReceiveStatus { kFrame, kWouldBlock, kClosed, kBadFrame };
// Receives one frame arriving at `toward`. A frame longer than kMaxFrame or failing Decode
// (including a message that never travels that way) is kBadFrame, and so is
// a frame whose descriptors do not match CarriesFd of its message: a message that carries one
// must come with exactly one, every other with none. Descriptors of a bad frame are closed.
// A frame that carries one is accepted only by a caller that passes attached, which then
// owns it (opened close-on-exec); otherwise it is a bad frame too.
ReceiveStatus ReceiveFrame(int fd, Toward toward, Frame& frame, bool wait, int* attached = nullptr);

}  // namespace proto
