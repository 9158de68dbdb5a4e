// Line start-up and teardown: NetworkInit finds the line named "Cellular Line" (FindTSPLine),
// opens it and starts TapiEventThread, which takes the line messages one at a time and hands
// them to their handlers; NetworkDeinit stops the thread, waits for every thread that left the
// lock to come back, and closes the line.
#include "call_tracking.h"
#include "data_port.h"
#include "event_queue.h"
#include "line_state.h"
#include "network_info.h"
#include "parlink.h"
#include "parlink_log.h"
#include "parlink_timing.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr WCHAR kCellularLineName[] = u"Cellular Line";
constexpr WCHAR kApplicationName[] = u"parlinkdll";
constexpr DWORD kApiVersion = 0x00020000;
// Ringing, connected, disconnected, out of service, maintenance, close and re-initialise.
constexpr DWORD kLineStateMessages =
    LINEDEVSTATE_RINGING | LINEDEVSTATE_CONNECTED | LINEDEVSTATE_DISCONNECTED |
    LINEDEVSTATE_OUTOFSERVICE | LINEDEVSTATE_MAINTENANCE | LINEDEVSTATE_CLOSE | LINEDEVSTATE_REINIT;
static_assert(kLineStateMessages == 0x0004058E);
constexpr DWORD kMinimumDataRate = 9600;

// The line name inside a capabilities record, without its terminating zero; empty when the
// platform's size and offset do not lie inside the record.
std::u16string_view LineNameOf(const LINEDEVCAPS& caps, DWORD recordSize) {
    const DWORD offset = caps.dwLineNameOffset;
    const DWORD units = caps.dwLineNameSize / 2;
    const DWORD end = std::min(caps.dwUsedSize, recordSize);
    if (offset < sizeof(LINEDEVCAPS) || offset % 2 != 0 || offset > end ||
        units > (end - offset) / 2) {
        return {};
    }
    std::u16string_view name(
        reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(&caps) + offset), units);
    const size_t zero = name.find(u'\0');
    return zero == std::u16string_view::npos ? name : name.substr(0, zero);
}

// Every device is examined, and when several carry the name the last one wins. 0 with the
// chosen device and its version, or 1168.
LONG FindTSPLine(const WCHAR* name, DWORD deviceCount, DWORD& device, DWORD& version) {
    LONG result = ERROR_NOT_FOUND;
    for (DWORD index = 0; index < deviceCount; ++index) {
        DWORD agreed = 0;
        LINEEXTENSIONID extension{};
        if (lineNegotiateAPIVersion(g_Line.lineApp, index, kApiVersion, kApiVersion, &agreed,
                                    &extension) != 0) {
            continue;
        }
        LINEDEVCAPS fixed{};
        fixed.dwTotalSize = sizeof(fixed);
        if (lineGetDevCaps(g_Line.lineApp, index, agreed, 0, &fixed) != 0) continue;
        const DWORD needed = std::max<DWORD>(fixed.dwNeededSize, sizeof(LINEDEVCAPS));
        auto* caps = static_cast<LINEDEVCAPS*>(std::calloc(1, needed));
        if (caps == nullptr) continue;
        caps->dwTotalSize = needed;
        if (lineGetDevCaps(g_Line.lineApp, index, agreed, 0, caps) == 0) {
            const std::u16string_view lineName = LineNameOf(*caps, needed);
            ParlinkLog(u"FindTSPLine (%d) [%s]", index, lineName);
            if (lineName == name) {
                device = index;
                version = agreed;
                result = 0;
            }
        }
        std::free(caps);
    }
    return result;
}

// One line message to its handler, in the order of this table; others are dropped.
void DispatchLineMessage(const LINEMESSAGE& message) {
    switch (message.dwMessageID) {
        case LINE_DEVSPECIFIC:
            HardwareEvent(message);
            break;
        case LINE_LINEDEVSTATE:
            TapiEventRing(message);
            break;
        case LINE_CALLINFO:
            TapiEventCallInfo(message);
            break;
        case LINE_REPLY:
            TapiEventLineReply(static_cast<LONG>(message.dwParam1),
                               static_cast<LONG>(message.dwParam2));
            break;
        case LINE_CALLSTATE:
            TapiEventCallStateChange(message);
            break;
        case LINE_MONITORDIGITS:
            TapiEventDigit(message);
            break;
        default:
            break;
    }
}

DWORD WINAPI TapiEventThread(LPVOID) {
    ParlinkLog(u"TAPI: ++TapiEventThread");
    LockLine();
    while ((g_Line.flags & LINE_FLAG_SHUTTING_DOWN) == 0) {
        HANDLE messageEvent = g_Line.messageEvent;
        UnlockLine();
        const DWORD waited = WaitForSingleObject(messageEvent, INFINITE);
        LockLine();
        if ((g_Line.flags & LINE_FLAG_SHUTTING_DOWN) != 0) {
            ParlinkLog(u"TAPI: Network - Shutting down TapiEventThread.");
            break;
        }
        // Without its event the thread could only spin; it ends and NetworkDeinit finds it so.
        if (waited == WAIT_FAILED) break;
        // One message per wake-up: the platform keeps the event signalled while more wait.
        LINEMESSAGE message{};
        if (lineGetMessage(g_Line.lineApp, &message, 0) != 0) continue;
        DispatchLineMessage(message);
    }
    std::free(g_Line.callInfo);
    g_Line.callInfo = nullptr;
    g_Line.callInfoSize = 0;
    UnlockLine();
    ParlinkLog(u"TAPI: --TapiEventThread");
    return 0;
}

// Steps 4 to 15 of the start-up, with the lock held: 0 or the error of the step that failed.
LONG StartLine(HINSTANCE instance) {
    DWORD deviceCount = 0;
    DWORD version = kApiVersion;
    LINEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof(params);
    params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
    LONG result = lineInitializeEx(&g_Line.lineApp, instance, nullptr, kApplicationName,
                                   &deviceCount, &version, &params);
    if (result != 0) return result;
    ParlinkLog(u"TAPI: cLines: %d", deviceCount);
    g_Line.messageEvent = params.Handles.hEvent;

    g_Line.eventThread = CreateThread(nullptr, 0, TapiEventThread, nullptr, 0, nullptr);
    // Without the thread no event would ever arrive: start-up fails.
    if (g_Line.eventThread == nullptr) return ERROR_OUTOFMEMORY;

    result = FindTSPLine(kCellularLineName, deviceCount, g_Line.lineDevice, g_Line.apiVersion);
    if (result != 0) {
        ParlinkLog(u"TAPI: Error finding cellular line: %d", result);
        return result;
    }
    ParlinkLog(u"TAPI: Using Line: %d", g_Line.lineDevice);

    LINEDEVCAPS caps{};
    caps.dwTotalSize = sizeof(caps);
    result = lineGetDevCaps(g_Line.lineApp, g_Line.lineDevice, g_Line.apiVersion, 0, &caps);
    if (result != 0) {
        ParlinkLog(u"TAPI: Error getting line caps: %d", result);
        return result;
    }
    const bool voiceBearer = (caps.dwBearerModes & LINEBEARERMODE_VOICE) != 0;
    g_Line.voiceSupported =
        voiceBearer && (caps.dwMediaModes & LINEMEDIAMODE_INTERACTIVEVOICE) != 0;
    g_Line.dataSupported = voiceBearer && caps.dwMaxRate >= kMinimumDataRate &&
                           (caps.dwMediaModes & LINEMEDIAMODE_DATAMODEM) != 0;
    ParlinkLog(u"TAPI: Line %d, Voice: %d, Data: %d, Max Rate: %d", g_Line.lineDevice,
               g_Line.voiceSupported, g_Line.dataSupported, caps.dwMaxRate);
    if (!g_Line.voiceSupported && !g_Line.dataSupported) {
        // A line that can carry no call is no phone line for the consumer.
        ParlinkLog(u"TAPI: Current line doesn't support voice or data");
        return ERROR_BAD_FORMAT;
    }

    result = lineOpen(g_Line.lineApp, g_Line.lineDevice, &g_Line.line, g_Line.apiVersion, 0,
                      g_Line.lineDevice, LINECALLPRIVILEGE_OWNER | LINECALLPRIVILEGE_MONITOR,
                      LINEMEDIAMODE_INTERACTIVEVOICE, nullptr);
    if (result != 0) {
        ParlinkLog(u"TAPI: Error opening line: %d", result);
        return result;
    }
    result = lineSetStatusMessages(g_Line.line, kLineStateMessages, LINEADDRESSSTATE_OTHER);
    if (result != 0) {
        ParlinkLog(u"TAPI: Error setting line status messages: %d", result);
        return result;
    }
    g_Line.blockingTimeout = ParlinkBlockingTimeout();
    ParlinkLog(u"TAPI: Network Module was successfullly initialized.");
    return 0;
}

// Stops the event thread and waits, in steps, until every thread that left the lock for a
// blocking wait or a nested export call has come back. Entered and left with the lock held.
void StopEventThread() {
    g_Line.flags |= LINE_FLAG_SHUTTING_DOWN;
    SetEvent(g_Line.messageEvent);
    UnlockLine();
    WaitForSingleObject(g_Line.eventThread, INFINITE);
    for (;;) {
        LockLine();
        if (InterlockedCompareExchange(&g_Line.referenceCount, 0, 0) <= 1) break;
        ParlinkLog(u"TAPI: Sleeping while Tapi Network Component ref count is still active.");
        UnlockLine();
        Sleep(ParlinkDeinitSleep());
    }
    if (g_Line.pending.count != 0) {
        ParlinkLog(u"TAPI: Forcefully deleting remaining Tapi calls");
        DeleteAllRequests();
    }
    CloseHandle(g_Line.eventThread);
    g_Line.eventThread = nullptr;
}

}  // namespace

extern "C" {

PARLINK_EXPORT LONG NetworkInit(HINSTANCE instance, DWORD) {
    ParlinkLog(u"TAPI: ++NetworkInit");
    if (InterlockedExchange(&g_Started, 1) == 1) return 0;
    LockLine();
    // A start-up after an earlier NetworkDeinit in the same load starts a working event thread.
    g_Line.flags &= ~LINE_FLAG_SHUTTING_DOWN;
    const LONG result = StartLine(instance);
    UnlockLine();
    if (result != 0) NetworkDeinit();
    ParlinkLog(u"TAPI: --NetworkInit");
    return result;
}

PARLINK_EXPORT LONG NetworkDeinit(void) {
    ParlinkLog(u"TAPI: ++NetworkDeinit");
    if (InterlockedCompareExchange(&g_Started, 0, 0) == 0) return 0;
    // From inside the event callback the teardown would wait for its own thread.
    if (DeliveringEvent()) return ERROR_NOT_READY;
    LockLine();
    CloseCallDataPort();
    if (g_Line.eventThread != nullptr) StopEventThread();
    // A call that connected while the port was being closed above may have opened another.
    CloseCallDataPort();
    lineClose(g_Line.line);
    lineShutdown(g_Line.lineApp);
    g_Line.line = 0;
    g_Line.lineApp = 0;
    g_Line.messageEvent = nullptr;
    g_Line.blockingTimeout = 0;
    UnlockLine();
    InterlockedExchange(&g_Started, 0);
    ParlinkLog(u"TAPI: --NetworkDeinit");
    return 0;
}

}  // extern "C"
