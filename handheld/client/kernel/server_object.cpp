// The installed backend of the device server's objects.
#include "kernel/server_object.h"

#include <atomic>

namespace ce::kernel {
namespace {

std::atomic<const NamedObjectBackend*> g_backend{nullptr};

}  // namespace

const NamedObjectBackend* ServerBackend() {
    if (g_backend.load() == nullptr) ce_PrepareNamedObjectBackend();
    return g_backend.load();
}

}  // namespace ce::kernel

extern "C" void ce_SetNamedObjectBackend(const NamedObjectBackend* backend) {
    ce::kernel::g_backend.store(backend);
}
