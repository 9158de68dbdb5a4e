// The system's ANSI code page, Windows-1252, both ways: single-byte text into UTF-16
// (FromSystemCodePage) and UTF-16 into single-byte text (WideCharToMultiByte).
#include <ce/codepage.h>
#include <ce/wstring.h>

namespace {

// 0x80..0x9F, where the page differs from Latin-1; every other byte is its own code point.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// The byte for one unit, or -1 when the page has none.
int ByteOf(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == unit) return 0x80 + i;
    }
    return -1;
}

}  // namespace

namespace ce {

std::u16string FromSystemCodePage(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        out[i] = byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char16_t{byte};
    }
    return out;
}

}  // namespace ce

extern "C" int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int count, char* out,
                                   int size, LPCSTR defaultChar, BOOL* usedDefault) {
    if ((codePage != CP_ACP && codePage != CP_1252) || flags != 0 || text == nullptr ||
        count == 0 || count < -1 || size < 0 || (out == nullptr && size > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (count == -1) {
        count = 0;
        while (text[count] != 0) ++count;
        ++count;  // the terminating zero is converted too
    }
    const char fallback = defaultChar != nullptr ? *defaultChar : '?';
    bool replaced = false;
    for (int i = 0; i < count; ++i) {
        int byte = ByteOf(text[i]);
        if (byte < 0) {
            byte = static_cast<unsigned char>(fallback);
            replaced = true;
        }
        if (size > 0) {
            if (i >= size) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            out[i] = static_cast<char>(byte);
        }
    }
    if (usedDefault != nullptr) *usedDefault = replaced ? TRUE : FALSE;
    SetLastError(ERROR_SUCCESS);
    return count;
}
