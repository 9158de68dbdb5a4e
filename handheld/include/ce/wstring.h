// The handheld's wide-character C library for UTF-16 text, and the conversions to and from
// UTF-8 that the platform uses at the Linux boundary (host paths, log files, the terminal).
//
// The functions are ordinary C++ overloads for `const WCHAR*` beside the C library's wchar_t
// ones, so system code reads as it would on the handheld: wcslen(u"abc"), _wcsicmp(a, b).
// Case-insensitive comparison and towlower/towupper fold ASCII letters only, as the handheld's
// C library does for its invariant comparisons.
#pragma once

#include <ce/types.h>

#include <cstddef>
#include <string>
#include <string_view>

size_t wcslen(const WCHAR* s);
WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count);
WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t count);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);
const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);
const WCHAR* wcsstr(const WCHAR* haystack, const WCHAR* needle);
WCHAR* wcsstr(WCHAR* haystack, const WCHAR* needle);
// Decimal value after optional blanks and a sign; stops at the first other character;
// saturates at INT_MAX / INT_MIN instead of overflowing.
int _wtoi(const WCHAR* s);
WCHAR towlower(WCHAR c);
WCHAR towupper(WCHAR c);

namespace ce {

// Conversions that never fail: an unpaired surrogate or an invalid UTF-8 sequence becomes
// U+FFFD (the replacement character).
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Strict conversions for names that must round-trip (host paths): false on any unpaired
// surrogate or invalid UTF-8 sequence, with the output left unspecified.
bool TryToUtf8(std::u16string_view text, std::string& out);
bool TryFromUtf8(std::string_view text, std::u16string& out);

// The length of the longest valid UTF-8 prefix of text: text.size() when all of it is valid,
// else the offset of the first byte that starts no valid sequence.
size_t ValidUtf8Prefix(std::string_view text);

// Single-byte text in the handheld's system code page (the "ANSI" page), Windows-1252: the
// Western European page of English, German and Dutch, the languages the device profiles and
// the product's string tables use. The page does not follow the profile's language id; a
// device of a language with another page would need that page's table here. Every byte
// converts: the five the page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the
// control characters of the same number, as the platform's own conversion makes them.
std::u16string FromSystemCodePage(std::string_view bytes);

// ASCII case folding of one UTF-16 unit and of whole strings, and a case-insensitive
// comparison of two UTF-16 strings (used for device file names, registry keys, classes).
inline constexpr WCHAR FoldCase(WCHAR c) {
    return (c >= u'A' && c <= u'Z') ? WCHAR(c + 32) : c;
}
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

}  // namespace ce
