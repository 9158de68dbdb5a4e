// Radio on or off, network registration, signal strength, operator name, the module's identity
// texts and microphone mute, through the extended cellular line functions on the open line.
#include "network_info.h"

#include "event_queue.h"
#include "line_state.h"
#include "parlink.h"
#include "parlink_log.h"

#include <ce/wstring.h>

#include <cstdlib>
#include <string_view>

namespace {

// The platform reports the signal as 0 to 65535; the library as 0 to 100.
constexpr DWORD kSignalDivisor = 655;
constexpr WCHAR kUnavailable[] = u"Unavailable";

// The library's registration value 0 to 7 for the platform's status 1 to 8; 0 for any other.
BYTE RegistrationValue(DWORD status) {
    return status >= LINEREGSTATUS_UNKNOWN && status <= LINEREGSTATUS_ANALOG
               ? static_cast<BYTE>(status - LINEREGSTATUS_UNKNOWN)
               : 0;
}

// Asks the platform for one state of the module with the lock held; *out receives what the
// state means only when the platform answered.
template <class Ask, class Meaning>
LONG ReadModuleState(DWORD* out, Ask ask, Meaning meaning) {
    LockLine();
    DWORD state = 0;
    const LONG result = ask(state);
    if (result == 0 && out != nullptr) *out = meaning(state);
    UnlockLine();
    return result;
}

// Changes a state of the module with the lock held. The setters are asynchronous: a positive
// request identifier means accepted.
template <class Ask>
LONG ChangeModuleState(Ask ask) {
    LockLine();
    const LONG result = ask();
    UnlockLine();
    return result > 0 ? 0 : result;
}

// Copies at most size units, zero-filling the rest; no terminating zero when the text fills size.
void CopyText(std::u16string_view text, WCHAR* buffer, DWORD size) {
    for (DWORD i = 0; i < size; ++i) buffer[i] = i < text.size() ? text[i] : 0;
}

// The text of a general-information field; "Unavailable" when it is empty or does not lie inside
// the record.
std::u16string_view GeneralInfoText(const LINEGENERALINFO& info, DWORD recordSize, DWORD type) {
    const DWORD fields[][2] = {
        {info.dwManufacturerSize, info.dwManufacturerOffset},
        {info.dwModelSize, info.dwModelOffset},
        {info.dwRevisionSize, info.dwRevisionOffset},
        {info.dwSerialNumberSize, info.dwSerialNumberOffset},
        {info.dwSubscriberNumberSize, info.dwSubscriberNumberOffset},
    };
    if (type >= std::size(fields)) return kUnavailable;
    const DWORD units = fields[type][0] / 2;
    const DWORD offset = fields[type][1];
    const DWORD end = std::min(info.dwUsedSize, recordSize);
    if (units == 0 || offset < sizeof(LINEGENERALINFO) || offset % 2 != 0 || offset > end ||
        units > (end - offset) / 2) {
        return kUnavailable;
    }
    std::u16string_view text(
        reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(&info) + offset), units);
    const size_t zero = text.find(u'\0');
    return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

// Steps 2 to 5 of GetGeneralInfo, with the lock held.
LONG ReadGeneralInfo(DWORD type, WCHAR* buffer, DWORD size) {
    LINEGENERALINFO fixed{};
    fixed.dwTotalSize = sizeof(fixed);
    const LONG result = lineGetGeneralInfo(g_Line.line, &fixed);
    if (result != 0) return result;
    const DWORD needed = std::max<DWORD>(fixed.dwNeededSize, sizeof(LINEGENERALINFO));
    auto* info = static_cast<LINEGENERALINFO*>(std::calloc(1, needed));
    if (info == nullptr) return result;
    info->dwTotalSize = needed;
    if (lineGetGeneralInfo(g_Line.line, info) == 0 && buffer != nullptr) {
        CopyText(GeneralInfoText(*info, needed, type), buffer, size);
    }
    std::free(info);
    return result;
}

}  // namespace

void HardwareEvent(const LINEMESSAGE& message) {
    if (message.dwParam1 == LINE_EQUIPSTATECHANGE) {
        const BYTE radio = message.dwParam2 == LINEEQUIPSTATE_FULL ? 1 : 0;
        ParlinkLog(u"TAPI: HardwareEvent - LINE_EQUIPSTATECHANGE : radio: %d", radio);
        LineUnlockedForEvent([&] { NetworkEvent(NETWORK_EVENT_RADIO, &radio, 1); });
    }
    if (message.dwParam1 == LINE_REGISTERSTATE) {
        const BYTE registration = RegistrationValue(message.dwParam2);
        ParlinkLog(u"TAPI: HardwareEvent - LINE_REGISTERSTATE : status: %d", registration);
        LineUnlockedForEvent([&] { NetworkEvent(NETWORK_EVENT_REGISTER, &registration, 1); });
    }
}

extern "C" {

PARLINK_EXPORT LONG GetRadioStatus(DWORD* on) {
    ParlinkLog(u"TAPI: ++GetRadioStatus");
    const LONG result = ReadModuleState(
        on,
        [](DWORD& state) {
            DWORD support = 0;
            return lineGetEquipmentState(g_Line.line, &state, &support);
        },
        [](DWORD state) { return DWORD{state == LINEEQUIPSTATE_FULL}; });
    ParlinkLog(u"TAPI: --GetRadioStatus");
    return result;
}

PARLINK_EXPORT LONG SetRadioStatus(DWORD on) {
    ParlinkLog(u"TAPI: ++SetRadioStatus(%d)", on);
    const LONG result = ChangeModuleState([&] {
        return lineSetEquipmentState(g_Line.line,
                                     on != 0 ? LINEEQUIPSTATE_FULL : LINEEQUIPSTATE_MINIMUM);
    });
    ParlinkLog(u"TAPI: --SetRadioStatus");
    return result;
}

PARLINK_EXPORT LONG GetNetworkSignal(DWORD* percent) {
    ParlinkLog(u"TAPI: ++GetNetworkSignal");
    LockLine();
    LINEDEVSTATUS status{};
    status.dwTotalSize = sizeof(status);
    const LONG result = lineGetLineDevStatus(g_Line.line, &status);
    if (percent != nullptr) *percent = result == 0 ? status.dwSignalLevel / kSignalDivisor : 0;
    UnlockLine();
    ParlinkLog(u"TAPI: --GetNetworkSignal");
    return result;
}

PARLINK_EXPORT LONG GetNetworkOperator(WCHAR* name) {
    ParlinkLog(u"TAPI: ++GetNetworkOperator");
    LockLine();
    LINEOPERATOR current{};
    const LONG result = lineGetCurrentOperator(g_Line.line, &current);
    if (name != nullptr) {
        if (result == 0) {
            // The platform's field need not end with a zero: at most its 32 units are read.
            std::u16string_view longName(current.lpszLongName, MAX_LENGTH_OPERATOR_LONG);
            longName = longName.substr(0, longName.find(u'\0'));
            CopyText(longName, name, MAX_LENGTH_OPERATOR_LONG);
        } else {
            name[0] = 0;
        }
    }
    ParlinkLog(u"TAPI: --GetNetworkOperator");
    UnlockLine();
    return result;
}

PARLINK_EXPORT LONG GetGeneralInfo(DWORD type, WCHAR* buffer, DWORD size) {
    ParlinkLog(u"GetGeneralInfo [%d,%X,%d]", type, reinterpret_cast<uintptr_t>(buffer), size);
    ParlinkLog(u"TAPI: ++GetGeneralInfo");
    LockLine();
    const LONG result = ReadGeneralInfo(type, buffer, size);
    ParlinkLog(u"TAPI: --GetGeneralInfo");
    UnlockLine();
    return result;
}

PARLINK_EXPORT LONG GetMuteStatus(DWORD* muted) {
    ParlinkLog(u"TAPI: ++GetMuteStatus");
    const LONG result = ReadModuleState(
        muted, [](DWORD& state) { return lineGetMuteState(g_Line.line, &state); },
        [](DWORD state) { return DWORD{state == LINEMUTESTATE_MUTED}; });
    ParlinkLog(u"TAPI: --GetMuteStatus");
    return result;
}

PARLINK_EXPORT LONG SetMuteStatus(DWORD mute) {
    ParlinkLog(u"TAPI: ++SetMuteStatus(%d)", mute);
    const LONG result = ChangeModuleState([&] {
        return lineSetMuteState(g_Line.line,
                                mute != 0 ? LINEMUTESTATE_MUTED : LINEMUTESTATE_UNMUTED);
    });
    ParlinkLog(u"TAPI: --SetMuteStatus");
    return result;
}

PARLINK_EXPORT LONG GetRegisterStatus(DWORD* value) {
    ParlinkLog(u"TAPI: ++GetRegisterStatus");
    LockLine();
    DWORD status = 0;
    const LONG result = lineGetRegisterStatus(g_Line.line, &status);
    if (value != nullptr) *value = result == 0 ? RegistrationValue(status) : 0;
    UnlockLine();
    ParlinkLog(u"TAPI: --GetRegisterStatus");
    return result;
}

PARLINK_EXPORT LONG SetRegisterStatus(DWORD mode) {
    ParlinkLog(u"TAPI: ++SetRegisterStatus");
    const LONG result = ChangeModuleState([&] {
        return mode == LINEREGMODE_AUTOMATIC
                   ? lineRegister(g_Line.line, LINEREGMODE_AUTOMATIC, nullptr, 0)
                   : lineUnregister(g_Line.line);
    });
    ParlinkLog(u"TAPI: --SetRegisterStatus");
    return result;
}

}  // extern "C"
