// The Today screen's log: one line per step it takes with its items and keys (what it loaded,
// what it left out and why, which program a key started), appended to "\today.log" in the
// device's root folder ("handheld log today.log" shows it).
#pragma once

#include <string>

namespace handheld::programs {

inline constexpr const char16_t* kTodayLogFile = u"\\today.log";

// Appends "hh:mm:ss text" as one line; a log that cannot be written loses the line.
void TodayLog(const std::u16string& text);

}  // namespace handheld::programs
