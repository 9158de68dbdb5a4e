// The wide-character C library of the handheld, for UTF-16 text (WCHAR is char16_t).
#include <ce/wstring.h>

#include <climits>

// These functions work on zero-terminated strings one UTF-16 unit at a time, so lengths and counts
// are in units and a surrogate pair counts as two. The copying calls take no destination size and
// leave the room to the caller. Unbounded comparisons run through the counted ones, while
// EqualsIgnoreCase takes explicit lengths instead of looking for a terminator.
size_t wcslen(const WCHAR* s) {
    const WCHAR* p = s;
    while (*p) ++p;
    return static_cast<size_t>(p - s);
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
    WCHAR* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count) {
    size_t i = 0;
    for (; i < count && src[i]; ++i) dst[i] = src[i];
    for (; i < count; ++i) dst[i] = 0;  // the C library pads with zeros and does not terminate
    return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

WCHAR* wcsncat(WCHAR* dst, const WCHAR* src, size_t count) {
    WCHAR* d = dst + wcslen(dst);
    size_t i = 0;
    for (; i < count && src[i]; ++i) d[i] = src[i];
    // The terminator comes on top of count: appending up to 3 units to "ab" can need 2 + 3 + 1 =
    // 6.
    d[i] = 0;
    return dst;
}

int wcscmp(const WCHAR* a, const WCHAR* b) {
    return wcsncmp(a, b, SIZE_MAX);
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Order is by unit value, so a surrogate pair sorts below U+FF01 although its code point
        // is higher.
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0) return 0;
    }
    return 0;
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) {
    return _wcsnicmp(a, b, SIZE_MAX);
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        WCHAR ca = ce::FoldCase(a[i]);
        WCHAR cb = ce::FoldCase(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
    for (;; ++s) {
        // Tested before the end check, so a search for zero finds the terminator.
        if (*s == c) return s;
        if (*s == 0) return nullptr;
    }
}

WCHAR* wcschr(WCHAR* s, WCHAR c) {
    return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
    const WCHAR* found = nullptr;
    for (;; ++s) {
        if (*s == c) found = s;
        if (*s == 0) return found;
    }
}

WCHAR* wcsrchr(WCHAR* s, WCHAR c) {
    return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsstr(const WCHAR* haystack, const WCHAR* needle) {
    size_t n = wcslen(needle);
    if (n == 0) return haystack;
    for (; *haystack; ++haystack) {
        // The comparison stops at the haystack's terminator, so a needle longer than what remains
        // does not read past it.
        if (wcsncmp(haystack, needle, n) == 0) return haystack;
    }
    return nullptr;
}

WCHAR* wcsstr(WCHAR* haystack, const WCHAR* needle) {
    return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(haystack), needle));
}

int _wtoi(const WCHAR* s) {
    while (*s == u' ' || (*s >= u'\t' && *s <= u'\r')) ++s;
    bool negative = false;
    if (*s == u'+' || *s == u'-') negative = (*s++ == u'-');
    long long value = 0;
    for (; *s >= u'0' && *s <= u'9'; ++s) {
        value = value * 10 + (*s - u'0');
        // The cap is one above INT_MAX so that "-2147483648" comes out exact; applying it at each
        // digit keeps value from overflowing however long the number is.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;  // saturate, keep reading digits
        }
    }
    if (negative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

WCHAR towlower(WCHAR c) {
    return ce::FoldCase(c);
}

WCHAR towupper(WCHAR c) {
    // Only ASCII letters change; any other unit is returned as it came.
    return (c >= u'a' && c <= u'z') ? WCHAR(c - 32) : c;
}

namespace ce {

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    // Equal sizes are what allow one index to serve both views below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

}  // namespace ce
