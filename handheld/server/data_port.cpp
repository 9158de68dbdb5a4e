// DataPort: the socket pair of a call's data port.
#include "server/data_port.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace handheld {

std::unique_ptr<DataPort> DataPort::Open() {
    int ends[2];
    // The device end stays blocking: programs share its file status with the server once it has
    // travelled to them, and they poll it themselves.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    return std::unique_ptr<DataPort>(new DataPort(ends[0], ends[1]));
}

DataPort::~DataPort() {
    close(device_);
    close(remote_);
}

bool DataPort::Send(std::string_view bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n =
            send(remote_, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

const std::string& DataPort::Received() {
    char chunk[4096];
    for (;;) {
        ssize_t n = recv(remote_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        received_.append(chunk, static_cast<size_t>(n));
    }
    return received_;
}

}  // namespace handheld
