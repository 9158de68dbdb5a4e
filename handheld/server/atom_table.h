// The atom table behind RegisterWindowMessageW: one number in 0xC000-0xFFFF per name, the
// same in every process, names compared without case.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace handheld {

class AtomTable {
  public:
    // The number of name, registering it on first use; 0 for an empty name or a full table.
    uint32_t Register(const std::u16string& name);

  private:
    std::map<std::u16string, uint32_t> atoms_;  // keyed by the case-folded name
    uint32_t next_ = 0xC000;
};

}  // namespace handheld
