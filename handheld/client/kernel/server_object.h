// Objects the device server keeps for this process: named events, and process handles. Each is
// named by the server's handle for it, waited on (alone or with local objects) through the
// backend, and its server handle is closed when the last handle of this process goes.
#pragma once

#include "kernel/kernel_object.h"
#include "kernel/named_object_backend.h"

namespace ce::kernel {

class ServerObject : public Object {
  public:
    ServerObject(const NamedObjectBackend* backend, uint32_t handle)
        : backend_(backend), handle_(handle) {}
    ~ServerObject() override { backend_->close(handle_); }

    const NamedObjectBackend* Backend() const override { return backend_; }
    uint32_t RemoteHandle() const override { return handle_; }

  private:
    const NamedObjectBackend* const backend_;
    const uint32_t handle_;
};

// The installed backend, after giving the window client the chance to install the server's
// (ce_PrepareNamedObjectBackend); nullptr without a device server.
const NamedObjectBackend* ServerBackend();

}  // namespace ce::kernel
