// A device program for the tests of the phone on a running device, as a program would use it
// through libce alone. Its argument chooses what it does:
//   follow: opens the first line as owner, writes "\phone_ready.txt", answers the first call
//           offered, sends the caller id a text once the answer's reply came (then writes
//           "\phone_connected.txt"), and when the call is idle again writes what it saw, one
//           row per line, to "\phone_result.txt";
//   count:  writes "devices N" with the number of line devices to "\phone_result.txt".
// Every file is written whole before it appears under its name.
#include <ce/files.h>
#include <ce/module.h>
#include <ce/sms.h>
#include <ce/tapi.h>
#include <ce/threads.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Long enough for a busy machine under the sanitizers; a test that never sends the call still
// gets an answer from the program.
constexpr DWORD kPatienceMs = 60000;

bool WriteWhole(const char16_t* name, const std::string& text) {
    const std::u16string final = name;
    const std::u16string temporary = final + u".tmp";
    FILE* out = _wfopen(temporary.c_str(), u"wb");
    if (out == nullptr) return false;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return MoveFileW(temporary.c_str(), final.c_str()) != FALSE;
}

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) out += *text < 0x80 ? char(*text) : '?';
    return out;
}

// The caller id of an offered call, as the telephony library reads it.
std::u16string CallerId(HCALL call) {
    std::vector<unsigned char> record(sizeof(LINECALLINFO) + 256, 0);
    auto* info = reinterpret_cast<LINECALLINFO*>(record.data());
    info->dwTotalSize = static_cast<DWORD>(record.size());
    if (lineGetCallInfo(call, info) != 0 || info->dwCallerIDSize < 2) return u"";
    std::u16string id(info->dwCallerIDSize / 2 - 1, u'\0');
    std::memcpy(id.data(), record.data() + info->dwCallerIDOffset, id.size() * 2);
    return id;
}

HRESULT SendText(const std::u16string& to, const std::u16string& text) {
    SMS_ADDRESS address{};
    if (to.size() >= sizeof address.ptsAddress / 2) return E_INVALIDARG;
    SMS_HANDLE sms = 0;
    HANDLE ready = nullptr;
    HRESULT result = SmsOpen(SMS_MSGTYPE_TEXT, SMS_MODE_SEND, &sms, &ready);
    if (result != S_OK) return result;
    address.smsatAddressType = SMSAT_INTERNATIONAL;
    std::memcpy(address.ptsAddress, to.c_str(), (to.size() + 1) * 2);
    TEXT_PROVIDER_SPECIFIC_DATA provider{};
    provider.psMessageClass = PS_MESSAGE_CLASS1;
    SMS_MESSAGE_ID id = 0;
    result =
        SmsSendMessage(sms, nullptr, &address, nullptr, reinterpret_cast<const BYTE*>(text.data()),
                       DWORD(text.size() * 2), reinterpret_cast<const BYTE*>(&provider),
                       sizeof provider, SMSDE_OPTIMAL, SMS_OPTION_DELIVERY_NONE, &id);
    SmsClose(sms);
    CloseHandle(ready);
    return result;
}

int Follow(HLINEAPP app, HANDLE event) {
    HLINE line = 0;
    if (lineOpen(app, 0, &line, TAPI_VERSION2_0, 0, 0,
                 LINECALLPRIVILEGE_OWNER | LINECALLPRIVILEGE_MONITOR,
                 LINEMEDIAMODE_INTERACTIVEVOICE, nullptr) != 0) {
        return 4;
    }
    if (!WriteWhole(u"\\phone_ready.txt", "ready\n")) return 5;
    std::string rows;
    LONG answer = 0;
    std::u16string caller;
    for (;;) {
        if (WaitForSingleObject(event, kPatienceMs) != WAIT_OBJECT_0) {
            rows += "TIMEOUT\n";
            break;
        }
        LINEMESSAGE m{};
        if (lineGetMessage(app, &m, 0) != 0) continue;
        if (m.dwMessageID == LINE_REPLY && LONG(m.dwParam1) == answer) {
            rows += "REPLY answer " + std::to_string(LONG(m.dwParam2)) + "\n";
            rows += "SMS " + std::to_string(SendText(caller, u"Call you back")) + "\n";
            WriteWhole(u"\\phone_connected.txt", "connected\n");
        }
        if (m.dwMessageID != LINE_CALLSTATE) continue;
        const HCALL call = m.hDevice;
        switch (m.dwParam1) {
            case LINECALLSTATE_OFFERING:
                caller = CallerId(call);
                rows += "OFFERING " + Narrow(caller.c_str()) + "\n";
                answer = lineAnswer(call, nullptr, 0);
                if (answer <= 0) rows += "ANSWER " + std::to_string(answer) + "\n";
                break;
            case LINECALLSTATE_CONNECTED:
                rows += "CONNECTED\n";
                break;
            case LINECALLSTATE_DISCONNECTED:
                rows += "DISCONNECTED " + std::to_string(m.dwParam2) + "\n";
                break;
            case LINECALLSTATE_IDLE:
                rows += "IDLE\n";
                rows += "DEALLOCATE " + std::to_string(lineDeallocateCall(call)) + "\n";
                lineClose(line);
                return WriteWhole(u"\\phone_result.txt", rows) ? 0 : 5;
            default:
                rows += "STATE " + std::to_string(m.dwParam1) + "\n";
        }
    }
    lineClose(line);
    return WriteWhole(u"\\phone_result.txt", rows) ? 0 : 5;
}

}  // namespace

extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    const std::u16string mode = commandLine != nullptr ? commandLine : u"";
    LINEINITIALIZEEXPARAMS params{};
    params.dwTotalSize = sizeof params;
    params.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
    HLINEAPP app = 0;
    DWORD devices = 0;
    DWORD version = TAPI_CURRENT_VERSION;
    if (lineInitializeEx(&app, nullptr, nullptr, u"phone_helper", &devices, &version, &params) !=
        0) {
        return 3;
    }
    int result = 2;
    if (mode == u"count") {
        result =
            WriteWhole(u"\\phone_result.txt", "devices " + std::to_string(devices) + "\n") ? 0 : 5;
    } else if (mode == u"follow") {
        result = Follow(app, params.Handles.hEvent);
    }
    lineShutdown(app);
    return result;
}
