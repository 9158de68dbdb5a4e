// The library's own diagnostic log "\parlinkdll.txt": one "[hh:mm:ss] text" line per call, written
// only while the consumer has switched it on with DebugMode.
#pragma once

#include <ce/format.h>
#include <ce/types.h>

#include <string>

inline constexpr WCHAR PARLINK_LOG_FILE[] = u"\\parlinkdll.txt";
// A message is cut to this many characters.
inline constexpr size_t PARLINK_LOG_MESSAGE_CHARS = 10239;

bool ParlinkLogEnabled();
// Appends one line with the message (already formatted) to the log file.
void WriteParlinkLogLine(std::u16string message);

// Formats and writes one line; with the log off it costs only the test of the switch.
template <class... A>
void ParlinkLog(ce::FormatString<std::type_identity_t<A>...> format, const A&... args) {
    if (!ParlinkLogEnabled()) return;
    WriteParlinkLogLine(ce::Format<A...>(format, args...));
}
