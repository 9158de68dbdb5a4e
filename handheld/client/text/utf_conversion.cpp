// UTF-16 <-> UTF-8 conversion at the Linux boundary: lenient (U+FFFD for bad input) and strict
// (refuses bad input) forms.
#include <ce/wstring.h>

namespace ce {
namespace {

// Both directions decode one code point at a time and append it in the other encoding, putting
// U+FFFD in place of malformed input and clearing a flag. The lenient calls drop that flag and the
// strict ones return it. ValidUtf8Prefix runs the same decoder, so it agrees with the strict call
// on what is valid.
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The 20 bits left after the subtraction are split between two surrogates: U+1F600 leaves
        // 0xF600, giving 0xD83D and 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Converts, replacing bad units; returns false when anything was replaced.
bool Utf16ToUtf8(std::u16string_view in, std::string& out) {
    bool clean = true;
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        // A high surrogate without a low one after it falls to the next branch and is replaced
        // alone; the unit that follows is then examined on its own pass.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
            clean = false;
        }
        AppendUtf8(out, c);
    }
    return clean;
}

// Decodes one UTF-8 sequence at in[i]; advances i past it (or past one byte when invalid) and
// returns the code point, or -1 for an invalid sequence (overlong, surrogate, out of range,
// truncated).
long DecodeOne(std::string_view in, size_t& i) {
    unsigned char b0 = static_cast<unsigned char>(in[i]);
    int extra;
    char32_t cp;
    char32_t min;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        // Stray continuation bytes, C0 and C1 (which could only start overlong forms) and F5
        // upwards (past U+10FFFF) end here. One byte is consumed so that the callers' loops
        // advance.
        ++i;
        return -1;
    }
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= in.size() || (static_cast<unsigned char>(in[j]) & 0xC0) != 0x80) {
            i = j;  // skip the good prefix; the offending byte is looked at again
            return -1;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(in[j]) & 0x3F);
    }
    i = j;
    // The lead byte ranges still admit E0 80 80 (overlong), ED A0 80 (a surrogate) and F4 90 80 80
    // (0x110000). i is already past the whole sequence, so each yields a single replacement.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return static_cast<long>(cp);
}

bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
    bool clean = true;
    out.clear();
    // Enough for the whole result: no sequence gives more UTF-16 units than it has bytes.
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        long cp = DecodeOne(in, i);
        if (cp < 0) {
            clean = false;
            cp = kReplacement;
        }
        AppendUtf16(out, static_cast<char32_t>(cp));
    }
    return clean;
}

}  // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    Utf16ToUtf8(text, out);
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    Utf8ToUtf16(text, out);
    return out;
}

// On false, out still holds the full conversion with its replacements, not the previous contents.
bool TryToUtf8(std::u16string_view text, std::string& out) {
    return Utf16ToUtf8(text, out);
}

bool TryFromUtf8(std::string_view text, std::u16string& out) {
    return Utf8ToUtf16(text, out);
}

size_t ValidUtf8Prefix(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // DecodeOne moves i even when it fails, so the start is kept. A sequence cut off at the
        // end counts as invalid: 'a' followed by E2 82 gives 1.
        size_t start = i;
        if (DecodeOne(text, i) < 0) return start;
    }
    return text.size();
}

}  // namespace ce
