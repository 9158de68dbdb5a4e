// Strict conversions between UTF-8 and UTF-16 for the registry's text import and export, and
// for the handheld command's view of registry values. Unlike a lenient converter they report
// text that cannot make the round trip (broken UTF-8, unpaired surrogates), because a value
// that would change on the way must be written out as bytes instead.
#pragma once

#include <string>

namespace ce::registry {

// False when utf8 is not well-formed UTF-8 (overlong forms, surrogates and values past
// U+10FFFF are refused).
bool Utf8ToUtf16Strict(const std::string& utf8, std::u16string& out);
// False when text holds an unpaired surrogate.
bool Utf16ToUtf8Strict(const std::u16string& text, std::string& out);

}  // namespace ce::registry
