// How the parts of the server hand a frame to a connection: the server's loop owns the
// connections, the parts only name the connection id.
#pragma once

#include "protocol/codec.h"

#include <cstdint>
#include <functional>

namespace handheld {

using Deliver = std::function<void(uint32_t connection, const proto::Packet& packet)>;

}  // namespace handheld
