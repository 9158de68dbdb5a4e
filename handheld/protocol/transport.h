// The device socket: its place in the device root, connecting, listening, and sending and
// receiving single frames over SOCK_SEQPACKET.
#pragma once

#include "protocol/codec.h"

#include <string>

namespace proto {

std::string SocketPath(const std::string& deviceRoot);

// A connected socket to the device server of deviceRoot, or -1 with errno set.
int ConnectToDevice(const std::string& deviceRoot);
// A listening, non-blocking socket at path (an old socket file there is replaced), or -1.
int ListenAt(const std::string& path);

// Sends one frame; false when the peer is gone or the socket would block (non-blocking fds).
bool SendPacket(int fd, const Packet& packet);

enum class ReceiveStatus { kFrame, kWouldBlock, kClosed, kBadFrame };
// Receives one frame. A frame longer than kMaxFrame or failing Decode is kBadFrame.
ReceiveStatus ReceiveFrame(int fd, Frame& frame, bool wait);

}  // namespace proto
