// The tick count and the calendar time of the device.
#include <ce/system.h>

#include <ctime>

#include "device/device_internal.h"

namespace {

// Calendar time is read as seconds and nanoseconds from the realtime clock, broken into parts in
// local time or UTC, and written by Fill into the caller's structure. The tick count takes a
// separate path through the device layer.
void Fill(const tm& parts, long nanoseconds, LPSYSTEMTIME out) {
    // tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes 2024 and
    // 1.
    out->wYear = static_cast<WORD>(parts.tm_year + 1900);
    out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    out->wDay = static_cast<WORD>(parts.tm_mday);
    out->wHour = static_cast<WORD>(parts.tm_hour);
    out->wMinute = static_cast<WORD>(parts.tm_min);
    out->wSecond = static_cast<WORD>(parts.tm_sec > 59 ? 59 : parts.tm_sec);  // no leap second
    out->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

}  // namespace

extern "C" DWORD GetTickCount(void) {
    return ce::device::CurrentTicks();
}

extern "C" void GetLocalTime(LPSYSTEMTIME time) {
    if (time == nullptr) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    Fill(parts, now.tv_nsec, time);
}

extern "C" void GetSystemTime(LPSYSTEMTIME time) {
    if (time == nullptr) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    gmtime_r(&now.tv_sec, &parts);
    Fill(parts, now.tv_nsec, time);
}
