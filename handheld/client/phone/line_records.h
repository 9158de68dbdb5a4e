// Records of variable size as the line functions hand them back: a fixed part, then texts
// behind it, all inside the caller's record of dwTotalSize bytes. The caller fills a fixed part
// of its own and names the texts with the offsets of their size fields; this writes no byte past
// dwTotalSize.
#pragma once

#include <ce/tapi.h>

#include <cstddef>
#include <span>
#include <string_view>

namespace ce::phone {

// A text of a record: its size field sits at sizeOffset, its offset field right behind it. The
// text is written with its terminating zero; an empty text has size and offset 0.
struct RecordText {
    size_t sizeOffset;
    std::u16string_view text;
};

// What to do when the texts do not fit behind the fixed part.
enum class WhenShort {
    kLeaveTextsOut,  // succeed with the fixed part; dwNeededSize tells what all would take
    kRefuse,         // LINEERR_STRUCTURETOOSMALL, with dwNeededSize set
};

// Copies `fixed` (fixedSize bytes, whose first three fields are the size words) into record,
// keeping the record's dwTotalSize, sets dwNeededSize and dwUsedSize, and lays the texts behind
// the fixed part when all of them fit. A total size below the fixed part is refused with
// LINEERR_STRUCTURETOOSMALL (dwNeededSize still set when the total size holds it); a null record
// with LINEERR_INVALPOINTER.
LONG WriteRecord(void* record, const void* fixed, size_t fixedSize,
                 std::span<const RecordText> texts, WhenShort whenShort);

// The data port of "comm/datamodem" in a VARSTRING: the port's handle as 32 bits, four zero
// bytes, then its name with the terminating zero.
LONG WriteDataPortId(VARSTRING* record, DWORD portHandle, std::u16string_view portName);

}  // namespace ce::phone
