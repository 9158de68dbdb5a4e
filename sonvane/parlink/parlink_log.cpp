// The log switch (DebugMode) and the writing of one log line.
#include "parlink_log.h"

#include "parlink.h"
#include "parlink_timing.h"

#include <ce/files.h>
#include <ce/wstring.h>

#include <atomic>
#include <cstdio>

namespace {

// One byte written whole by DebugMode and read by every logging thread.
std::atomic<BYTE> g_debugSwitch{0};

}  // namespace

bool ParlinkLogEnabled() {
    return g_debugSwitch.load(std::memory_order_relaxed) != 0;
}

void WriteParlinkLogLine(std::u16string message) {
    if (message.size() > PARLINK_LOG_MESSAGE_CHARS) message.resize(PARLINK_LOG_MESSAGE_CHARS);
    SYSTEMTIME now{};
    ParlinkLocalTime(&now);
    // Opened and closed for every line, so that each line is on the file system even when the
    // process dies right after it. The file is one of the Linux side (UTF-8, as the line below
    // is made), so it is appended in binary mode and keeps the "\n" ends of the line format.
    FILE* file = _wfopen(PARLINK_LOG_FILE, u"ab");
    if (file == nullptr) return;
    const std::string line = ce::ToUtf8(ce::Format(u"[%2d:%2d:%2d] %s\n", int(now.wHour),
                                                   int(now.wMinute), int(now.wSecond), message));
    fwrite(line.data(), 1, line.size(), file);
    fclose(file);
}

extern "C" PARLINK_EXPORT DWORD DebugMode(DWORD on) {
    g_debugSwitch.store(static_cast<BYTE>(on & 0xFF), std::memory_order_relaxed);
    return on;
}
