// GlobalMemoryStatus from the host's /proc/meminfo: one read of a small file, no allocation.
#include <ce/system.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The value in kB of a "Name:   1234 kB" line of meminfo, or -1.
long long Field(const char* text, const char* name) {
    const char* at = std::strstr(text, name);
    if (at == nullptr) return -1;
    at += std::strlen(name);
    char* end = nullptr;
    long long value = std::strtoll(at, &end, 10);
    return end == at ? -1 : value;
}

DWORD Clamp(long long kilobytes) {
    if (kilobytes <= 0) return 0;
    unsigned long long bytes = static_cast<unsigned long long>(kilobytes) * 1024u;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
}

}  // namespace

extern "C" void GlobalMemoryStatus(LPMEMORYSTATUS status) {
    if (status == nullptr) return;
    char text[4096];
    ssize_t got = -1;
    int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        got = read(fd, text, sizeof text - 1);
        close(fd);
    }
    text[got > 0 ? got : 0] = 0;
    long long total = Field(text, "MemTotal:");
    long long available = Field(text, "MemAvailable:");
    if (available < 0) available = Field(text, "MemFree:");
    long long swapTotal = Field(text, "SwapTotal:");
    long long swapFree = Field(text, "SwapFree:");

    *status = MEMORYSTATUS{};
    status->dwLength = sizeof(MEMORYSTATUS);
    if (total > 0 && available >= 0 && available <= total) {
        status->dwMemoryLoad = static_cast<DWORD>((total - available) * 100 / total);
    }
    status->dwTotalPhys = Clamp(total);
    status->dwAvailPhys = Clamp(available);
    status->dwTotalPageFile = Clamp(swapTotal);
    status->dwAvailPageFile = Clamp(swapFree);
    // A process on the handheld has a 32 MB address-space slot.
    status->dwTotalVirtual = 32u * 1024u * 1024u;
    status->dwAvailVirtual = status->dwTotalVirtual;
}
