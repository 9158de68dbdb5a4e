// SendSMS: one text message through the platform's SMS interface. It does not use the line and
// takes no lock; several may run at once, each with its own SMS handle.
#include "parlink.h"
#include "parlink_log.h"

#include <ce/sms.h>
#include <ce/threads.h>
#include <ce/wstring.h>

#include <algorithm>
#include <cstring>

namespace {

// Longer numbers are cut so that the address field stays terminated.
constexpr size_t kMaxNumberChars = SMS_MAX_ADDRESS_LENGTH - 1;

void FillAddress(SMS_ADDRESS& address, const WCHAR* number) {
    std::memset(&address, 0, sizeof(address));
    address.smsatAddressType = SMSAT_NATIONAL;
    size_t length = 0;
    while (length < kMaxNumberChars && number[length] != 0) ++length;
    std::copy(number, number + length, address.ptsAddress);
}

}  // namespace

extern "C" PARLINK_EXPORT LONG SendSMS(const WCHAR* number, const WCHAR* text) {
    ParlinkLog(u"SendSMS([%s],[%s]) call.", number, text);
    if (number == nullptr || text == nullptr) return ERROR_INVALID_PARAMETER;

    SMS_HANDLE sms = 0;
    HANDLE messageEvent = nullptr;
    LONG result = SmsOpen(SMS_MSGTYPE_TEXT, SMS_MODE_SEND, &sms, &messageEvent);
    if (result < 0) return result;

    // In send mode the platform's event does not keep this wait blocked; a wait that fails at
    // once because no event came back goes on to the sending.
    const DWORD waited = WaitForSingleObject(messageEvent, INFINITE);
    if (waited == WAIT_ABANDONED || waited == WAIT_TIMEOUT) {
        result = static_cast<LONG>(waited);
    } else {
        SMS_ADDRESS destination;
        FillAddress(destination, number);
        TEXT_PROVIDER_SPECIFIC_DATA provider;
        std::memset(&provider, 0, sizeof(provider));
        provider.dwMessageOptions = PS_MESSAGE_OPTION_NONE;
        provider.psMessageClass = PS_MESSAGE_CLASS1;
        provider.psReplaceOption = PSRO_NONE;
        SMS_MESSAGE_ID messageId = 0;
        const HRESULT sent =
            SmsSendMessage(sms, nullptr, &destination, nullptr, reinterpret_cast<const BYTE*>(text),
                           static_cast<DWORD>(wcslen(text) * sizeof(WCHAR)),
                           reinterpret_cast<const BYTE*>(&provider), sizeof(provider),
                           SMSDE_OPTIMAL, SMS_OPTION_DELIVERY_NONE, &messageId);
        result = sent < 0 ? sent : 0;
    }
    SmsClose(sms);
    // The event belongs to the caller; one left open per message would pile up.
    if (messageEvent != nullptr) CloseHandle(messageEvent);
    return result;
}
