// The table of open registry keys of this process. An HKEY of an opened key is a number from
// this table onto a key id; the four roots are fixed handles that need no opening.
#pragma once

#include "registry/registry_store.h"

namespace ce::registry {

// A new handle onto key, valid for the store generation given.
HKEY OpenHandle(const KeyRef& key, uint64_t generation);
// False when the handle was never opened or is already closed.
bool CloseHandle(HKEY handle);
// The key behind an open handle or a root; false for anything else.
bool ResolveHandle(HKEY handle, KeyRef& key, uint64_t& generation);

}  // namespace ce::registry
