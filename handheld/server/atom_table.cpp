// AtomTable: registered message numbers.
#include "server/atom_table.h"

#include <ce/wstring.h>

namespace handheld {

// Numbers names upward from 0xC000; once 0xFFFF is given out, new names get 0 while known ones
// still find their number.
uint32_t AtomTable::Register(const std::u16string& name) {
    if (name.empty()) return 0;
    std::u16string key = name;
    for (auto& c : key) c = ce::FoldCase(c);
    auto it = atoms_.find(key);
    if (it != atoms_.end()) return it->second;
    if (next_ > 0xFFFF) return 0;
    uint32_t atom = next_++;
    atoms_.emplace(std::move(key), atom);
    return atom;
}

}  // namespace handheld
