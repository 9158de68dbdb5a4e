// The Today screen's log file.
#include "today_log.h"

#include <ce/files.h>
#include <ce/system.h>
#include <ce/wstring.h>

#include <cstdio>

namespace handheld::programs {

void TodayLog(const std::u16string& text) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // A file of the Linux side (UTF-8, LF line ends), so appended in binary mode.
    FILE* log = _wfopen(kTodayLogFile, u"ab");
    if (log == nullptr) return;
    std::fprintf(log, "%02u:%02u:%02u %s\n", now.wHour, now.wMinute, now.wSecond,
                 ce::ToUtf8(text).c_str());
    std::fclose(log);
}

}  // namespace handheld::programs
