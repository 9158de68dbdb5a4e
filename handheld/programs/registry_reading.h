// Reading single registry values for the platform programs, each checked: a value that is
// missing, of another type, of another size or too long reads as absent.
#pragma once

#include <ce/types.h>

#include <optional>
#include <string>

namespace handheld::programs {

// A REG_DWORD of exactly four bytes.
std::optional<DWORD> ReadRegistryDword(HKEY key, const char16_t* name);
// A REG_SZ of fewer than maxChars characters (up to its first zero); empty otherwise.
std::u16string ReadRegistryText(HKEY key, const char16_t* name, size_t maxChars);

}  // namespace handheld::programs
