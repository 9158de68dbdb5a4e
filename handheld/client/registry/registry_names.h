// Names in the registry: the four roots, splitting key paths, checking names, and the folded
// spelling under which keys and values are looked up without regard to case.
#pragma once

#include <ce/registry.h>

#include <string>
#include <vector>

namespace ce::registry {

constexpr size_t kMaxKeyNameChars = 255;
constexpr size_t kMaxValueNameChars = 16383;
constexpr size_t kMaxValueBytes = 1u << 20;

// A root handle's place among the four roots (0..3), or -1 for any other handle.
int RootIndex(HKEY key);
HKEY RootHandle(int index);
// "HKEY_LOCAL_MACHINE" etc.
const char16_t* RootName(int index);
// The root named by a full ("HKEY_LOCAL_MACHINE") or short ("HKLM") name, any case; -1 if none.
int RootIndexFromName(const std::u16string& name);

// Upper-case folding per UTF-16 unit (Latin, Greek, Cyrillic and the rest of the basic plane);
// surrogates are left as they are.
std::u16string Fold(const std::u16string& text);

// Splits a key path into its names. Empty parts (a leading, trailing or doubled backslash) are
// skipped. False when a name is too long or holds a character a name may not hold.
bool SplitKeyPath(const char16_t* path, std::vector<std::u16string>& names);

// False for a value name that is too long or holds a control character or an unpaired
// surrogate. NULL counts as the empty name.
bool IsValidValueName(const char16_t* name, std::u16string& out);

}  // namespace ce::registry
