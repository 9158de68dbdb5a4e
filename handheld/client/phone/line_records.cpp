// Writing records of variable size into the caller's memory.
#include "phone/line_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace ce::phone {
namespace {

constexpr size_t kNeededSizeEnd = 2 * sizeof(DWORD);  // total size, needed size

size_t TextBytes(std::u16string_view text) {
    return text.empty() ? 0 : (text.size() + 1) * sizeof(char16_t);
}

void PutWord(unsigned char* at, DWORD value) {
    std::memcpy(at, &value, sizeof value);
}

}  // namespace

LONG WriteRecord(void* record, const void* fixed, size_t fixedSize,
                 std::span<const RecordText> texts, WhenShort whenShort) {
    if (record == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    auto* out = static_cast<unsigned char*>(record);
    DWORD total = 0;
    std::memcpy(&total, out, sizeof total);

    size_t needed = fixedSize;
    for (const RecordText& t : texts) needed += TextBytes(t.text);
    DWORD neededWord = static_cast<DWORD>(needed);

    if (total < fixedSize) {
        if (total >= kNeededSizeEnd) PutWord(out + sizeof(DWORD), neededWord);
        return static_cast<LONG>(LINEERR_STRUCTURETOOSMALL);
    }
    bool textsFit = needed <= total;
    // The fixed part is put together aside, then copied whole, so a caller's record is never
    // left half written.
    std::vector<unsigned char> part(static_cast<const unsigned char*>(fixed),
                                    static_cast<const unsigned char*>(fixed) + fixedSize);
    PutWord(part.data(), total);
    PutWord(part.data() + sizeof(DWORD), neededWord);
    PutWord(part.data() + 2 * sizeof(DWORD), static_cast<DWORD>(textsFit ? needed : fixedSize));
    size_t next = fixedSize;
    for (const RecordText& t : texts) {
        size_t bytes = textsFit ? TextBytes(t.text) : 0;
        PutWord(part.data() + t.sizeOffset, static_cast<DWORD>(bytes));
        PutWord(part.data() + t.sizeOffset + sizeof(DWORD),
                static_cast<DWORD>(bytes == 0 ? 0 : next));
        if (bytes != 0) {
            std::memcpy(out + next, t.text.data(), bytes - sizeof(char16_t));
            std::memset(out + next + bytes - sizeof(char16_t), 0, sizeof(char16_t));
            next += bytes;
        }
    }
    std::memcpy(out, part.data(), fixedSize);
    if (!textsFit && whenShort == WhenShort::kRefuse) {
        return static_cast<LONG>(LINEERR_STRUCTURETOOSMALL);
    }
    return 0;
}

LONG WriteDataPortId(VARSTRING* record, DWORD portHandle, std::u16string_view portName) {
    if (record == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    // The name is laid as a text behind an 8-byte head; the head (handle, zero) goes in front of
    // it by hand, so the string size counts both.
    std::u16string data(4 + portName.size(), u'\0');
    std::memcpy(data.data(), &portHandle, sizeof portHandle);
    std::memcpy(data.data() + 4, portName.data(), portName.size() * sizeof(char16_t));
    VARSTRING fixed{};
    fixed.dwStringFormat = STRINGFORMAT_BINARY;
    const RecordText text{offsetof(VARSTRING, dwStringSize), data};
    return WriteRecord(record, &fixed, sizeof fixed, {&text, 1}, WhenShort::kLeaveTextsOut);
}

}  // namespace ce::phone
