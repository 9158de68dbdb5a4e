// The line application and its lines: lineInitializeEx, lineShutdown, lineGetMessage,
// lineNegotiateAPIVersion, lineGetDevCaps, lineOpen, lineClose, lineSetStatusMessages,
// lineGetLineDevStatus. Each application's message event is the device server's; this process
// keeps a handle to it, which lineGetMessage waits on and lineShutdown closes.
#include <ce/tapi.h>
#include <ce/threads.h>

#include <chrono>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "kernel/named_object_backend.h"
#include "phone/line_records.h"
#include "phone/modem_link.h"

namespace ce::phone {
namespace {

// Turns each line call into one request to the modem and translates the typed answer into the
// caller's out parameters, or into a variable-size record through WriteRecord. Lines, versions and
// queued messages live on the other side; the state shared here is one map, guarded by a mutex,
// from application to event handle. lineInitializeEx fills it, lineGetMessage looks handles up in
// it and lineShutdown empties its entry, so a program has to initialize before it can wait for
// messages.
std::mutex g_appsLock;
std::map<HLINEAPP, HANDLE> g_appEvents;  // application -> this process's handle of its event

// The handle is copied out under the lock and the lock dropped on return, so a thread sleeping on
// the event does not hold up others. Null means the application was not initialized here or is
// already shut down.
HANDLE EventOf(HLINEAPP app) {
    std::lock_guard<std::mutex> lock(g_appsLock);
    auto it = g_appEvents.find(app);
    return it == g_appEvents.end() ? nullptr : it->second;
}

// What the handheld's line devices report about themselves besides their profile.
constexpr char16_t kProviderInfo[] = u"Handheld cellular line";
// Device classes of lineGetID, as a list of texts ending with an empty one.
constexpr char16_t kDeviceClasses[] = u"tapi/line\0comm/datamodem\0";

}  // namespace
}  // namespace ce::phone

using namespace ce::phone;

extern "C" LONG lineInitializeEx(LPHLINEAPP lineApp, HINSTANCE, LINECALLBACK, LPCWSTR,
                                 LPDWORD numDevs, LPDWORD apiVersion,
                                 LPLINEINITIALIZEEXPARAMS params) {
    if (lineApp == nullptr || numDevs == nullptr || apiVersion == nullptr || params == nullptr) {
        return static_cast<LONG>(LINEERR_INVALPOINTER);
    }
    // The full structure is required because the event handle and both size words are written into
    // it at the end.
    if (params->dwTotalSize < sizeof(LINEINITIALIZEEXPARAMS)) {
        return static_cast<LONG>(LINEERR_STRUCTURETOOSMALL);
    }
    // Messages reach a program only through the event.
    if (params->dwOptions != LINEINITIALIZEEXOPTION_USEEVENT) {
        return static_cast<LONG>(LINEERR_INVALPARAM);
    }
    // The version is read as the highest the caller accepts and later overwritten: anything from
    // 2.0 up passes and gets 2.0 back.
    if (*apiVersion < TAPI_VERSION2_0) return static_cast<LONG>(LINEERR_INCOMPATIBLEAPIVERSION);
    proto::LineInitialized answer{};
    if (!AskModem<proto::MessageId::LineInitialize>(proto::Zeroed<proto::Empty>(), answer)) {
        return static_cast<LONG>(LINEERR_NODRIVER);
    }
    if (answer.result != 0) return answer.result;
    // From here on the application exists at the server. If its event cannot be adopted, the
    // application is shut down again, since the caller never learns the handle with which to do
    // so.
    HANDLE event = ce_AdoptServerEvent(answer.event);
    if (event == nullptr) {
        AskLine<proto::MessageId::LineShutdown>(Ref(answer.app));
        return static_cast<LONG>(LINEERR_NODRIVER);
    }
    {
        // The event is registered before the caller receives the application handle, so a
        // lineGetMessage using that handle finds it.
        std::lock_guard<std::mutex> lock(g_appsLock);
        g_appEvents[answer.app] = event;
    }
    *lineApp = answer.app;
    *numDevs = answer.devices;
    *apiVersion = TAPI_VERSION2_0;
    params->dwNeededSize = sizeof(LINEINITIALIZEEXPARAMS);
    params->dwUsedSize = sizeof(LINEINITIALIZEEXPARAMS);
    params->Handles.hEvent.value = static_cast<DWORD>(reinterpret_cast<uintptr_t>(event));
    return 0;
}

extern "C" LONG lineShutdown(HLINEAPP lineApp) {
    // The server is asked first. When it refuses, the map entry and the event stay as they are,
    // and the application can still wait for messages.
    LONG result = AskLine<proto::MessageId::LineShutdown>(Ref(lineApp));
    if (result != 0) return result;
    HANDLE event = nullptr;
    {
        // The entry leaves the map before the handle is closed, so a later lookup yields null and
        // not a closed handle.
        std::lock_guard<std::mutex> lock(g_appsLock);
        auto it = g_appEvents.find(lineApp);
        if (it != g_appEvents.end()) {
            event = it->second;
            g_appEvents.erase(it);
        }
    }
    if (event != nullptr) CloseHandle(event);
    return 0;
}

// Asks for a message first and sleeps only when there is none. A wake-up is just a reason to ask
// again, as another thread may have taken the message meanwhile.
extern "C" LONG lineGetMessage(HLINEAPP lineApp, LPLINEMESSAGE message, DWORD timeoutMs) {
    if (message == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    using Clock = std::chrono::steady_clock;
    // Fixed once, so that wake-ups without a message do not lengthen the wait: with 500 ms, a
    // fruitless wake after 200 ms leaves 300 for the next sleep. With INFINITE the deadline is not
    // consulted.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        proto::LineMessageTaken answer{};
        if (!AskModem<proto::MessageId::LineGetMessage>(Ref(lineApp), answer)) {
            return static_cast<LONG>(LINEERR_NODRIVER);
        }
        if (answer.result == 0) {
            // Waits until a lineMakeCall in progress has stored its call handle, so the program
            // can recognise the call this message names.
            std::shared_lock<std::shared_mutex> placed(NewCallLock());
            *message = LINEMESSAGE{answer.words[0], answer.words[1], answer.words[2],
                                   answer.words[3], answer.words[4], answer.words[5]};
            return 0;
        }
        // LINEERR_OPERATIONFAILED is the one answer worth waiting on; any other error ends the
        // call at once. A zero time-out is either the caller's wish to poll or the mark of the
        // last look set below.
        if (answer.result != static_cast<LONG>(LINEERR_OPERATIONFAILED) || timeoutMs == 0) {
            return answer.result;
        }
        // Nothing waits: sleep on the application's event until something does or time is up.
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE) {
            // Rounded up, because truncating the last 0.4 ms to 0 would end the call before its
            // deadline.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return answer.result;
            wait = static_cast<DWORD>(left.count());
        }
        // Looked up anew in each round, so a shutdown by another thread shows up as null. In that
        // case there is no sleep, and the server's answer to one more request is returned.
        HANDLE event = EventOf(lineApp);
        if (event == nullptr || WaitForSingleObject(event, wait) != WAIT_OBJECT_0) {
            // A last look, so that a message that came with the time-out is not left behind.
            timeoutMs = 0;
        }
    }
}

extern "C" LONG lineNegotiateAPIVersion(HLINEAPP lineApp, DWORD deviceId, DWORD lowVersion,
                                        DWORD highVersion, LPDWORD apiVersion,
                                        LPLINEEXTENSIONID extensionId) {
    if (apiVersion == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    proto::LineVersionAsk ask{lineApp, deviceId, lowVersion, highVersion};
    proto::PhoneValues values{};
    LONG result = AskLine<proto::MessageId::LineNegotiateAPIVersion>(ask, &values);
    if (result != 0) return result;
    *apiVersion = values.values[0];
    // All zeros tells the caller that the device has no extensions.
    if (extensionId != nullptr) *extensionId = LINEEXTENSIONID{};
    return 0;
}

extern "C" LONG lineGetDevCaps(HLINEAPP lineApp, DWORD deviceId, DWORD apiVersion, DWORD,
                               LPLINEDEVCAPS caps) {
    if (caps == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    proto::LineDeviceAsk ask{lineApp, deviceId, apiVersion, 0};
    proto::LineDeviceCaps answer{};
    // This answer has its own type instead of PhoneValues, so AskLine does not fit and the
    // unreachable modem is handled here.
    if (!AskModem<proto::MessageId::LineGetDevCaps>(ask, answer)) {
        return static_cast<LONG>(LINEERR_NODRIVER);
    }
    if (answer.result != 0) return answer.result;
    // Fields not set below stay zero. The three size words at the front are filled in by
    // WriteRecord.
    LINEDEVCAPS fixed{};
    fixed.dwPermanentLineID = deviceId;
    fixed.dwStringFormat = STRINGFORMAT_UNICODE;
    fixed.dwAddressModes = LINEADDRESSMODE_ADDRESSID;
    fixed.dwNumAddresses = 1;
    fixed.dwBearerModes = answer.bearerModes;
    fixed.dwMaxRate = answer.maxRate;
    fixed.dwMediaModes = answer.mediaModes;
    fixed.dwGenerateDigitModes = LINEDIGITMODE_DTMF;
    fixed.dwMonitorDigitModes = LINEDIGITMODE_DTMF | LINEDIGITMODE_DTMFEND;
    fixed.dwMaxNumActiveCalls = 1;
    fixed.dwRingModes = 1;
    fixed.dwLineStates = LINEDEVSTATE_RINGING | LINEDEVSTATE_SIGNAL;
    const std::u16string name = proto::GetText(answer.name);
    // The entries only view their characters, so name must outlive the WriteRecord call. The
    // device classes need an explicit length, as a view made from the pointer would stop at the
    // first zero, after 9 units. The array has 26 units; 25 are passed and WriteRecord adds the
    // final zero, which gives 52 bytes ending in two zeros.
    const RecordText texts[] = {
        {offsetof(LINEDEVCAPS, dwProviderInfoSize), kProviderInfo},
        {offsetof(LINEDEVCAPS, dwLineNameSize), name},
        {offsetof(LINEDEVCAPS, dwDeviceClassesSize),
         std::u16string_view(kDeviceClasses, std::size(kDeviceClasses) - 1)},
    };
    // A record with room for the fixed part but not for all texts still succeeds, without any of
    // them; the caller compares dwNeededSize with its own size and calls again with more.
    return WriteRecord(caps, &fixed, sizeof fixed, texts, WhenShort::kLeaveTextsOut);
}

extern "C" LONG lineOpen(HLINEAPP lineApp, DWORD deviceId, LPHLINE line, DWORD apiVersion, DWORD,
                         DWORD callbackInstance, DWORD privileges, DWORD mediaModes,
                         const LINECALLPARAMS*) {
    if (line == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    proto::LineOpenAsk ask{lineApp, deviceId, apiVersion, callbackInstance, privileges, mediaModes};
    proto::PhoneValues values{};
    LONG result = AskLine<proto::MessageId::LineOpen>(ask, &values);
    // On failure the caller's line handle is left untouched.
    if (result == 0) *line = values.values[0];
    return result;
}

extern "C" LONG lineClose(HLINE line) {
    return AskLine<proto::MessageId::LineClose>(Ref(line));
}

extern "C" LONG lineSetStatusMessages(HLINE line, DWORD lineStates, DWORD addressStates) {
    return AskLine<proto::MessageId::LineSetStatusMessages>(
        proto::LineStatusAsk{line, lineStates, addressStates, 0});
}

extern "C" LONG lineGetLineDevStatus(HLINE line, LPLINEDEVSTATUS status) {
    if (status == nullptr) return static_cast<LONG>(LINEERR_INVALPOINTER);
    proto::LineStatus answer{};
    if (!AskModem<proto::MessageId::LineGetLineDevStatus>(Ref(line), answer)) {
        return static_cast<LONG>(LINEERR_NODRIVER);
    }
    if (answer.result != 0) return answer.result;
    LINEDEVSTATUS fixed{};
    fixed.dwNumOpens = answer.numOpens;
    fixed.dwOpenMediaModes = answer.openMediaModes;
    fixed.dwNumActiveCalls = answer.numActiveCalls;
    fixed.dwNumOnHoldCalls = answer.numOnHoldCalls;
    fixed.dwSignalLevel = answer.signalLevel;
    fixed.dwDevStatusFlags = answer.devStatusFlags;
    fixed.dwAvailableMediaModes = answer.openMediaModes;
    // With no texts the needed size equals the fixed part, so the choice for short records has no
    // effect here.
    return WriteRecord(status, &fixed, sizeof fixed, {}, WhenShort::kLeaveTextsOut);
}
