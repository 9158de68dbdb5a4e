// A device program for the end-to-end test of the telephony library: it loads the library by
// the device path on its command line (as the monitor loads it), switches its log on, starts the
// line and writes every event it receives to "\parlink_probe.txt", one line each:
//   init <result>
//   event <code> <size> <payload bytes in hexadecimal>
//   answer <result>          after the first ring, as the monitor's automatic answer does
//   done
// It ends after the first disconnection (event 3), or after a minute without one.
#include "parlink.h"

#include <ce/files.h>
#include <ce/format.h>
#include <ce/module.h>
#include <ce/threads.h>
#include <ce/wstring.h>

#include <cstdio>
#include <string>

namespace {

constexpr WCHAR kReportFile[] = u"\\parlink_probe.txt";
constexpr DWORD kPatienceMs = 60000;

decltype(&NetworkAnswerCall) g_answer = nullptr;
HANDLE g_disconnected = nullptr;
bool g_answered = false;

void Report(const std::u16string& line) {
    FILE* file = _wfopen(kReportFile, u"ab");
    if (file == nullptr) return;
    const std::string text = ce::ToUtf8(line) + "\n";
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

void OnNetworkEvent(DWORD code, BYTE* payload, DWORD size) {
    std::u16string line = ce::Format(u"event %u %u ", code, size);
    for (DWORD i = 0; payload != nullptr && i < size; ++i) line += ce::Format(u"%02x", payload[i]);
    Report(line);
    if (code == NETWORK_EVENT_RING && !g_answered) {
        g_answered = true;
        Report(ce::Format(u"answer %d", g_answer()));
    }
    if (code == NETWORK_EVENT_DISCONNECTED) SetEvent(g_disconnected);
}

template <class F>
F Bind(HMODULE library, const WCHAR* name) {
    return reinterpret_cast<F>(GetProcAddressW(library, name));
}

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    // The path has blanks, so it comes quoted.
    std::u16string path = commandLine;
    if (path.size() >= 2 && path.front() == u'"' && path.back() == u'"') {
        path = path.substr(1, path.size() - 2);
    }
    HMODULE library = LoadLibraryW(path.c_str());
    if (library == nullptr) {
        Report(ce::Format(u"load failed %u", GetLastError()));
        return 1;
    }
    auto init = Bind<decltype(&NetworkInit)>(library, u"NetworkInit");
    auto deinit = Bind<decltype(&NetworkDeinit)>(library, u"NetworkDeinit");
    auto debugMode = Bind<decltype(&DebugMode)>(library, u"DebugMode");
    auto setCallback =
        Bind<decltype(&SetNetworkEventCallback)>(library, u"SetNetworkEventCallback");
    g_answer = Bind<decltype(&NetworkAnswerCall)>(library, u"NetworkAnswerCall");
    if (!init || !deinit || !debugMode || !setCallback || !g_answer) {
        Report(u"bind failed");
        return 1;
    }
    g_disconnected = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    debugMode(1);
    setCallback(OnNetworkEvent);
    const LONG started = init(instance, 0);
    Report(ce::Format(u"init %d", started));
    if (started == 0) WaitForSingleObject(g_disconnected, kPatienceMs);
    deinit();
    FreeLibrary(library);
    CloseHandle(g_disconnected);
    Report(u"done");
    return 0;
}
