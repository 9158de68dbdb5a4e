// Records of variable size in the caller's memory: what is written for each total size, that
// the needed size is always told, and that nothing lands past the total size.
#include "client/phone/line_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using ce::phone::RecordText;
using ce::phone::WhenShort;
using ce::phone::WriteRecord;

// Not zero, so a stray zero written past the record shows up too, and a field that was never
// written reads as 0xABABABAB.
constexpr unsigned char kGuard = 0xAB;
// A text is named by the byte offset of its size field; the tests expect the offset field that
// belongs to it to be filled as well.
constexpr size_t kCallerId = offsetof(LINECALLINFO, dwCallerIDSize);
constexpr size_t kCalledId = offsetof(LINECALLINFO, dwCalledIDSize);

// A caller's record of `total` bytes inside a larger guarded buffer.
struct Buffer {
    // `bytes` is sized from the parameter, 64 guard bytes longer than the record. The caller's
    // dwTotalSize is stored only where its four bytes fit.
    explicit Buffer(DWORD total) : bytes(total + 64, kGuard), total(total) {
        if (total >= sizeof(DWORD)) std::memcpy(bytes.data(), &total, sizeof total);
    }
    LINECALLINFO* info() { return reinterpret_cast<LINECALLINFO*>(bytes.data()); }
    bool GuardIntact() const {
        for (size_t i = total; i < bytes.size(); ++i) {
            if (bytes[i] != kGuard) return false;
        }
        return true;
    }
    // `size` counts bytes and has to be even: 20 bytes give 10 UTF-16 units. A terminating zero
    // counted in the size stays in the result, so the expected strings append one.
    std::u16string TextAt(DWORD offset, DWORD size) const {
        std::u16string text(size / 2, u'\0');
        std::memcpy(text.data(), bytes.data() + offset, size);
        return text;
    }
    std::vector<unsigned char> bytes;
    DWORD total;
};

TEST(LineRecords, CallInfoForEveryTotalSize) {
    const std::u16string caller = u"+15551234";  // 20 bytes with its zero
    // The empty text adds nothing to the needed size, not even a zero, so `all` is the fixed part
    // plus the caller's 20 bytes.
    const RecordText texts[] = {{kCallerId, caller}, {kCalledId, u""}};
    LINECALLINFO fixed{};
    fixed.dwMediaMode = LINEMEDIAMODE_INTERACTIVEVOICE;
    const DWORD fixedSize = sizeof(LINECALLINFO), all = fixedSize + 20;
    struct Row {
        DWORD total;
        LONG result;
        bool fixedWritten, textWritten;
    };
    // Both limits are tried from each side: fixedSize - 1 and fixedSize, then all - 1 and all.
    // From fixedSize up the fixed part is written although the result is still the error.
    const Row rows[] = {
        {4, LONG(LINEERR_STRUCTURETOOSMALL), false, false},
        {8, LONG(LINEERR_STRUCTURETOOSMALL), false, false},
        {fixedSize - 1, LONG(LINEERR_STRUCTURETOOSMALL), false, false},
        {fixedSize, LONG(LINEERR_STRUCTURETOOSMALL), true, false},
        {all - 1, LONG(LINEERR_STRUCTURETOOSMALL), true, false},
        {all, 0, true, true},
        {584, 0, true, true},
    };
    for (const Row& row : rows) {
        Buffer buffer(row.total);
        EXPECT_EQ(WriteRecord(buffer.info(), &fixed, sizeof fixed, texts, WhenShort::kRefuse),
                  row.result)
            << row.total;
        EXPECT_TRUE(buffer.GuardIntact()) << row.total;
        // dwNeededSize takes bytes 4 to 7, so with a total of 4 it must stay unwritten; the guard
        // check covers that row.
        if (row.total >= 8) {
            EXPECT_EQ(buffer.info()->dwNeededSize, all) << row.total;
        }
        // The media mode marks whether the fixed part was copied: in a shorter record the field
        // still holds guard bytes and cannot equal the voice mode.
        EXPECT_EQ(row.fixedWritten, buffer.info()->dwMediaMode == LINEMEDIAMODE_INTERACTIVEVOICE)
            << row.total;
        if (!row.fixedWritten) continue;
        EXPECT_EQ(buffer.info()->dwTotalSize, row.total);
        EXPECT_EQ(buffer.info()->dwUsedSize, row.textWritten ? all : fixedSize);
        EXPECT_EQ(buffer.info()->dwCalledIDSize, 0u);
        EXPECT_EQ(buffer.info()->dwCalledIDOffset, 0u);
        if (row.textWritten) {
            EXPECT_EQ(buffer.info()->dwCallerIDSize, 20u);
            EXPECT_EQ(buffer.info()->dwCallerIDOffset, fixedSize);
            EXPECT_EQ(buffer.TextAt(fixedSize, 20), caller + u'\0');
        } else {
            // A text is written whole or not at all: at all - 1 a single byte is lacking, and both
            // its size and its offset are zero.
            EXPECT_EQ(buffer.info()->dwCallerIDSize, 0u);
            EXPECT_EQ(buffer.info()->dwCallerIDOffset, 0u);
        }
    }
}

TEST(LineRecords, CapabilitiesSucceedWithoutTheTextsWhenOnlyTheFixedPartFits) {
    const RecordText name{offsetof(LINEDEVCAPS, dwLineNameSize), u"Cellular Line"};
    LINEDEVCAPS fixed{};
    fixed.dwMaxRate = 9600;
    Buffer small(sizeof(LINEDEVCAPS));
    ASSERT_EQ(WriteRecord(small.bytes.data(), &fixed, sizeof fixed, {&name, 1},
                          WhenShort::kLeaveTextsOut),
              0);
    auto* caps = reinterpret_cast<LINEDEVCAPS*>(small.bytes.data());
    // "Cellular Line" is 13 characters and a zero, 14 units or 28 bytes, so the size told is 320
    // although the call succeeded without the text.
    EXPECT_EQ(caps->dwNeededSize, 292u + 28u);
    EXPECT_EQ(caps->dwLineNameSize, 0u);
    EXPECT_EQ(caps->dwMaxRate, 9600u);
    EXPECT_TRUE(small.GuardIntact());

    // `caps` still points into the small record, whose needed size is what a caller allocates for
    // the second try.
    Buffer large(caps->dwNeededSize);
    ASSERT_EQ(WriteRecord(large.bytes.data(), &fixed, sizeof fixed, {&name, 1},
                          WhenShort::kLeaveTextsOut),
              0);
    caps = reinterpret_cast<LINEDEVCAPS*>(large.bytes.data());
    EXPECT_EQ(large.TextAt(caps->dwLineNameOffset, caps->dwLineNameSize),
              std::u16string(u"Cellular Line") + u'\0');
    EXPECT_TRUE(large.GuardIntact());
}

TEST(LineRecords, DataPortHandleStartsTheStringData) {
    Buffer buffer(24);
    auto* id = reinterpret_cast<VARSTRING*>(buffer.bytes.data());
    ASSERT_EQ(ce::phone::WriteDataPortId(id, 0x10048, u"DATA0:"), 0);
    // 24 bytes of fixed part, 8 for the handle and the zero after it, and 14 for the six
    // characters of "DATA0:" with their zero: 46 in all.
    EXPECT_EQ(id->dwNeededSize, 24u + 8u + 14u);
    EXPECT_EQ(id->dwStringSize, 0u);

    Buffer grown(id->dwNeededSize);
    id = reinterpret_cast<VARSTRING*>(grown.bytes.data());
    ASSERT_EQ(ce::phone::WriteDataPortId(id, 0x10048, u"DATA0:"), 0);
    EXPECT_EQ(id->dwStringFormat, uint32_t{STRINGFORMAT_BINARY});
    // `zero` starts at 1, so the check below passes only if a zero was really copied from the
    // record.
    DWORD handle = 0, zero = 1;
    std::memcpy(&handle, grown.bytes.data() + id->dwStringOffset, 4);
    std::memcpy(&zero, grown.bytes.data() + id->dwStringOffset + 4, 4);
    EXPECT_EQ(handle, 0x10048u);
    EXPECT_EQ(zero, 0u);
    EXPECT_EQ(grown.TextAt(id->dwStringOffset + 8, 14), std::u16string(u"DATA0:") + u'\0');
}

}  // namespace
