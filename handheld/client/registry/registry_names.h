// Names in the registry: the four roots, splitting key paths, checking names, and the folded
// spelling under which keys and values are looked up without regard to case.
#pragma once

#include <ce/registry.h>

#include <string>
#include <vector>

namespace ce::registry {

// The platform's limits. A refusal of any of them is ERROR_INVALID_PARAMETER in the API and an
// error naming the line in the text import. The value size is the handheld's own choice: a
// megabyte, far above anything a program keeps there, below anything that would strain the
// store.
constexpr size_t kMaxKeyNameChars = 255;      // one name of a key path
constexpr size_t kMaxValueNameChars = 16383;  // a value name
constexpr size_t kMaxKeyDepth = 512;          // names of a key below its root
constexpr size_t kMaxValueBytes = 1u << 20;   // the data of one value

// Why a key path or value name was refused; kind kNone when it was not.
struct NameError {
    enum Kind { kNone, kTooLong, kBadCharacter, kTooDeep };
    Kind kind = kNone;
    char16_t character = 0;  // kBadCharacter: the first unit that may not stand in a name

    bool ok() const { return kind == kNone; }
};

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
// skipped. Refuses a name that is too long or holds a character a name may not hold (a control
// character, an unpaired surrogate), and a path of more names than a key may lie deep.
NameError SplitKeyPath(const char16_t* path, std::vector<std::u16string>& names);

// Refuses a value name that is too long or holds a character a name may not hold. NULL counts
// as the empty name.
NameError CheckValueName(const char16_t* name, std::u16string& out);

}  // namespace ce::registry
