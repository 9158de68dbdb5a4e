// The diagnostic log: one line per call, appended to the deliverable's own file in the root
// folder of the device, when the registry value "EnableDebug" switched it on.
//
// Each line is "[%2d:%2d:%2d_%3.3fMB_%3.3fMB] %s\n": the local time (blank-padded), the physical
// memory available now, how much less is available than at the first line of this process
// (both in MB), and the message. Lines are written as UTF-8; the file is opened and closed for
// every line so that lines written before a crash are on disk.
//
// Every deliverable and library compiles its own copy of this state (the shared code is built
// with hidden symbols), so zuro.dll and the Today item keep their own files and switches.
#pragma once

#include <ce/format.h>
#include <ce/types.h>

#include <string>
#include <type_traits>

// A message is cut to this many characters minus one.
inline constexpr int DEBUG_LOG_MESSAGE_CHARS = 16384;
inline constexpr int DEBUG_LOG_FILE_NAME_CHARS = 260;

// The log file of each deliverable, in the root folder of the device.
inline constexpr WCHAR DEBUG_LOG_FILE_MAIN[] = u"\\SV_ZuroClient.txt";
inline constexpr WCHAR DEBUG_LOG_FILE_MONITOR[] = u"\\SV_Monitor.txt";
inline constexpr WCHAR DEBUG_LOG_FILE_ZURO[] = u"\\SV_Zuro.txt";
inline constexpr WCHAR DEBUG_LOG_FILE_TODAY[] = u"\\SV_Vistrel.txt";

// The value name of the switch under the product key.
inline constexpr WCHAR DEBUG_LOG_SWITCH_VALUE[] = u"EnableDebug";

// Sets the process-wide log file name (a device path such as "\SV_Monitor.txt"). Names longer
// than 259 characters are refused and leave the name as it was.
bool SetDebugLogFile(const WCHAR* name);

// The grid library builds its file name afresh for every line: when a builder is set it is
// called with a buffer of 260 characters (zeroed) for each line, and the process-wide name is
// not used. Null goes back to the process-wide name.
using DebugLogFileNameBuilder = void (*)(WCHAR* name, size_t chars);
void SetDebugLogFileBuilder(DebugLogFileNameBuilder builder);

// Reads the switch once: the REG_DWORD "EnableDebug" under HKEY_LOCAL_MACHINE `key`. A missing
// value, one of another type or an unreadable key leaves the log off. Returns the switch.
DWORD ReadDebugSwitch(const WCHAR* key);
// Sets the switch directly (0 = off).
void SetDebugSwitch(DWORD value);
bool DebugLogEnabled();

// Writes one line holding message (already formatted), if the switch is on.
void DebugLogLine(const WCHAR* message);

// One line as it goes to the file (before the conversion to UTF-8): the time, the available
// memory and the memory used since the first line (both in MB), and the message.
std::u16string FormatDebugLogLine(const SYSTEMTIME& time, double availableMB, double usedMB,
                                  const WCHAR* message);

// Forgets the memory baseline, so the next line counts as the first of the process. For tests.
void ResetDebugLogBaseline();

// DebugLog(u"format", args...): the format is a literal checked against the arguments, so
// outside text always travels as an argument and never as a format. When the log is off
// nothing is formatted.
template <typename... A>
void DebugLog(ce::FormatString<std::type_identity_t<A>...> format, const A&... args) {
    if (!DebugLogEnabled()) return;
    WCHAR message[DEBUG_LOG_MESSAGE_CHARS];
    message[0] = 0;
    swprintf<A...>(message, DEBUG_LOG_MESSAGE_CHARS, format, args...);
    DebugLogLine(message);
}
