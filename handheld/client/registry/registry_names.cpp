// Root names, key path splitting, name checks and case folding for the registry.
#include "registry/registry_names.h"

#include <locale.h>
#include <wctype.h>
#include <clocale>
#include <cwctype>

namespace ce::registry {
namespace {

constexpr const char16_t* kRootNames[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER",
                                          u"HKEY_LOCAL_MACHINE", u"HKEY_USERS"};
constexpr const char16_t* kRootShortNames[] = {u"HKCR", u"HKCU", u"HKLM", u"HKU"};

// The C.UTF-8 locale gives case mappings beyond ASCII whatever the process locale is.
locale_t FoldingLocale() {
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Control characters would break the text form of the registry, and unpaired surrogates
// cannot become UTF-8 at the Linux boundary; neither may stand in a name.
NameError CheckName(const char16_t* begin, const char16_t* end, size_t maxChars) {
    if (static_cast<size_t>(end - begin) > maxChars) return {NameError::kTooLong};
    for (const char16_t* p = begin; p < end; ++p) {
        bool bad = *p < 0x20;
        if (*p >= 0xD800 && *p <= 0xDBFF) {
            bad = p + 1 >= end || p[1] < 0xDC00 || p[1] > 0xDFFF;
            if (!bad) ++p;
        } else if (*p >= 0xDC00 && *p <= 0xDFFF) {
            bad = true;
        }
        if (bad) return {NameError::kBadCharacter, *p};
    }
    return {};
}

}  // namespace

int RootIndex(HKEY key) {
    auto value = reinterpret_cast<uintptr_t>(key);
    if (value >= 0x80000000u && value <= 0x80000003u) return static_cast<int>(value - 0x80000000u);
    return -1;
}

HKEY RootHandle(int index) {
    return reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u + index));
}

const char16_t* RootName(int index) {
    return kRootNames[index];
}

int RootIndexFromName(const std::u16string& name) {
    std::u16string folded = Fold(name);
    for (int i = 0; i < 4; ++i) {
        if (folded == kRootNames[i] || folded == kRootShortNames[i]) return i;
    }
    return -1;
}

std::u16string Fold(const std::u16string& text) {
    std::u16string out(text);
    locale_t locale = FoldingLocale();
    for (char16_t& c : out) {
        if (c < 0x80) {
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
        } else if (!IsSurrogate(c) && locale != static_cast<locale_t>(0)) {
            wint_t upper = towupper_l(static_cast<wint_t>(c), locale);
            // A mapping that leaves the basic plane (none do today) keeps the original unit.
            if (upper < 0x10000 && !IsSurrogate(static_cast<char16_t>(upper))) {
                c = static_cast<char16_t>(upper);
            }
        }
    }
    return out;
}

NameError SplitKeyPath(const char16_t* path, std::vector<std::u16string>& names) {
    names.clear();
    if (path == nullptr) return {};
    const char16_t* p = path;
    while (*p != 0) {
        while (*p == u'\\') ++p;
        const char16_t* start = p;
        while (*p != 0 && *p != u'\\') ++p;
        if (p == start) break;
        if (NameError error = CheckName(start, p, kMaxKeyNameChars); !error.ok()) return error;
        if (names.size() == kMaxKeyDepth) return {NameError::kTooDeep};
        names.emplace_back(start, p);
    }
    return {};
}

NameError CheckValueName(const char16_t* name, std::u16string& out) {
    if (name == nullptr) {
        out.clear();
        return {};
    }
    std::u16string text(name);
    NameError error = CheckName(text.data(), text.data() + text.size(), kMaxValueNameChars);
    if (!error.ok()) return error;
    out = std::move(text);
    return {};
}

}  // namespace ce::registry
