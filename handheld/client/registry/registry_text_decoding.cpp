// Encodings of ".reg" files: UTF-16LE and UTF-8 by their byte order marks, else UTF-8 when it
// is valid, else the system code page; the DOS end-of-file mark.
#include "registry/registry_text_decoding.h"

#include <ce/wstring.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace ce::registry {
namespace {

// Turns the raw bytes of a registry text file into UTF-8 in one pass of control: DecodeRegText
// looks at the leading mark, picks one conversion, and then trims the end of the result. The
// marked encodings can fail, with an error that starts with a line number; unmarked text is always
// accepted. On failure utf8 keeps what it held before.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

template <typename Text>
std::string LineOf(const Text& text, size_t offset) {
    auto newlines = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset),
                               typename Text::value_type('\n'));
    return "line " + std::to_string(newlines + 1) + ": ";
}

std::string Hex(unsigned value, int digits) {
    char out[12];
    std::snprintf(out, sizeof out, "%0*X", digits, value);
    return out;
}

bool FromUtf16(std::string_view bytes, std::string& utf8, std::string& error) {
    // The division rounds down, so an odd last byte stays unread here and is reported below.
    std::u16string wide(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    if (bytes.size() % 2 != 0) {
        error = LineOf(wide, wide.size()) + "the UTF-16 text ends in half a character";
        return false;
    }
    for (size_t i = 0; i < wide.size(); ++i) {
        char16_t c = wide[i];
        // The bound on i + 1 comes before the read of wide[i + 1], so a high half at the very end
        // counts as unpaired.
        bool paired = c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                      wide[i + 1] <= 0xDFFF;
        if (paired) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            error = LineOf(wide, i) + "unpaired surrogate U+" + Hex(c, 4);
            return false;
        }
    }
    utf8 = ToUtf8(wide);
    return true;
}

// Drops a DOS end-of-file mark that only line ends and blanks follow.
void DropEndOfFileMark(std::string& text) {
    // Searching from the first mark keeps the text whole if anything else follows it; "a\x1A\r\n"
    // becomes "a".
    size_t mark = text.find('\x1A');
    if (mark != std::string::npos &&
        text.find_first_not_of("\x1A\r\n \t", mark) == std::string::npos)
        text.resize(mark);
}

}  // namespace

bool DecodeRegText(const std::string& bytes, std::string& utf8, std::string& error) {
    std::string_view text(bytes);
    if (text.substr(0, kUtf16Mark.size()) == kUtf16Mark) {
        if (!FromUtf16(text.substr(kUtf16Mark.size()), utf8, error)) return false;
    } else if (text.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        text.remove_prefix(kUtf8Mark.size());
        size_t valid = ValidUtf8Prefix(text);
        if (valid != text.size()) {
            // valid is less than the size here, so text[valid] exists and is the first refused
            // byte.
            error = LineOf(text, valid) + "byte 0x" +
                    Hex(static_cast<unsigned char>(text[valid]), 2) + " is not UTF-8";
            return false;
        }
        utf8.assign(text);
    } else if (ValidUtf8Prefix(text) == text.size()) {
        utf8.assign(text);
    } else {
        utf8 = ToUtf8(FromSystemCodePage(text));
    }
    // Runs after decoding, when a 0x1A byte can only be that character, since multi-byte UTF-8
    // uses bytes from 0x80 up.
    DropEndOfFileMark(utf8);
    return true;
}

}  // namespace ce::registry
