// The diagnostic log's state (switch, file name, memory baseline) and the writing of one line.
#include "debug_log.h"

#include "registry_values.h"

#include <ce/files.h>
#include <ce/registry.h>
#include <ce/system.h>
#include <ce/wstring.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The switch is read once at start but tested on every call from every thread.
std::atomic<DWORD> g_debugSwitch{0};
// Available physical memory at the first line; whichever thread writes first sets it.
std::atomic<DWORD> g_memoryBaseline{0};

// The file name is set at start; the lock only keeps a late change from tearing a name that
// another thread is copying.
std::mutex g_fileNameLock;
WCHAR g_fileName[DEBUG_LOG_FILE_NAME_CHARS];
DebugLogFileNameBuilder g_fileNameBuilder = nullptr;

constexpr double kBytesPerMB = 1048576.0;

DWORD AvailablePhysicalMemory() {
    MEMORYSTATUS status;
    std::memset(&status, 0, sizeof(status));
    status.dwLength = sizeof(status);
    GlobalMemoryStatus(&status);
    return status.dwAvailPhys;
}

void CurrentFileName(WCHAR (&name)[DEBUG_LOG_FILE_NAME_CHARS]) {
    std::memset(name, 0, sizeof(name));
    std::lock_guard<std::mutex> lock(g_fileNameLock);
    if (g_fileNameBuilder != nullptr) {
        g_fileNameBuilder(name, DEBUG_LOG_FILE_NAME_CHARS);
        name[DEBUG_LOG_FILE_NAME_CHARS - 1] = 0;
    } else {
        std::memcpy(name, g_fileName, sizeof(name));
    }
}

}  // namespace

bool SetDebugLogFile(const WCHAR* name) {
    if (name == nullptr || wcslen(name) >= DEBUG_LOG_FILE_NAME_CHARS) return false;
    std::lock_guard<std::mutex> lock(g_fileNameLock);
    std::memset(g_fileName, 0, sizeof(g_fileName));
    wcscpy(g_fileName, name);
    return true;
}

void SetDebugLogFileBuilder(DebugLogFileNameBuilder builder) {
    std::lock_guard<std::mutex> lock(g_fileNameLock);
    g_fileNameBuilder = builder;
}

DWORD ReadDebugSwitch(const WCHAR* key) {
    DWORD value = 0;
    if (!RegReadValue(HKEY_LOCAL_MACHINE, key, DEBUG_LOG_SWITCH_VALUE, REG_DWORD, &value,
                      sizeof(value))) {
        value = 0;
    }
    g_debugSwitch.store(value, std::memory_order_relaxed);
    return value;
}

void SetDebugSwitch(DWORD value) {
    g_debugSwitch.store(value, std::memory_order_relaxed);
}

bool DebugLogEnabled() {
    return g_debugSwitch.load(std::memory_order_relaxed) != 0;
}

void ResetDebugLogBaseline() {
    g_memoryBaseline.store(0);
}

std::u16string FormatDebugLogLine(const SYSTEMTIME& time, double availableMB, double usedMB,
                                  const WCHAR* message) {
    return ce::Format(u"[%2d:%2d:%2d_%3.3fMB_%3.3fMB] %s\n", static_cast<int>(time.wHour),
                      static_cast<int>(time.wMinute), static_cast<int>(time.wSecond), availableMB,
                      usedMB, message != nullptr ? message : u"");
}

void DebugLogLine(const WCHAR* message) {
    if (!DebugLogEnabled() || message == nullptr) return;

    SYSTEMTIME now;
    std::memset(&now, 0, sizeof(now));
    GetLocalTime(&now);

    DWORD expected = 0;
    g_memoryBaseline.compare_exchange_strong(expected, AvailablePhysicalMemory());

    WCHAR name[DEBUG_LOG_FILE_NAME_CHARS];
    CurrentFileName(name);
    // The log is a file of the Linux side (UTF-8, as the line below is made), so it is appended
    // in binary mode: its lines keep the "\n" ends of the line format, where text mode would
    // write CR LF.
    FILE* file = _wfopen(name, u"ab");
    if (file == nullptr) return;

    DWORD available = AvailablePhysicalMemory();
    double availableMB = available / kBytesPerMB;
    double usedMB = (static_cast<double>(g_memoryBaseline.load()) - available) / kBytesPerMB;
    std::string line = ce::ToUtf8(FormatDebugLogLine(now, availableMB, usedMB, message));
    fwrite(line.data(), 1, line.size(), file);
    fclose(file);
}
