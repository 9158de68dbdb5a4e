// SmsOpen, SmsSendMessage and SmsClose: the text message protocol of the modem. The message
// event that SmsOpen hands back is this process's own, signalled and left so: nothing arrives in
// send mode, and a wait on it must not block.
#include <ce/sms.h>
#include <ce/threads.h>

#include <cstring>
#include <string>

#include "phone/modem_link.h"

using namespace ce::phone;

namespace {

// The modem's answer to an SMS request; E_FAIL when there is no modem to ask.
template <proto::MessageId Id>
HRESULT AskSms(const typename proto::PayloadOf<Id>::Type& request, DWORD* value = nullptr) {
    proto::PhoneValues answer{};
    if (!AskModem<Id>(request, answer)) return E_FAIL;
    if (value != nullptr && answer.result >= 0) *value = answer.values[0];
    return answer.result;
}

}  // namespace

extern "C" HRESULT SmsOpen(LPCWSTR protocol, DWORD modes, SMS_HANDLE* handle,
                           HANDLE* messageAvailableEvent) {
    auto ask = proto::Zeroed<proto::SmsOpenAsk>();
    std::u16string name;
    if (handle == nullptr || !TextFits(ask.protocol, protocol, name)) return E_INVALIDARG;
    ask.modes = modes;
    proto::SetText(ask.protocol, name);
    DWORD opened = 0;
    HRESULT result = AskSms<proto::MessageId::SmsOpen>(ask, &opened);
    if (FAILED(result)) return result;
    if (messageAvailableEvent != nullptr) {
        *messageAvailableEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    }
    *handle = opened;
    return S_OK;
}

extern "C" HRESULT SmsSendMessage(SMS_HANDLE handle, const SMS_ADDRESS*,
                                  const SMS_ADDRESS* destination, const SYSTEMTIME*,
                                  const BYTE* data, DWORD dataSize, const BYTE* providerData,
                                  DWORD providerDataSize, SMS_DATA_ENCODING encoding, DWORD options,
                                  SMS_MESSAGE_ID* messageId) {
    if (destination == nullptr || (data == nullptr && dataSize != 0) || providerData == nullptr) {
        return E_INVALIDARG;
    }
    if (providerDataSize != sizeof(TEXT_PROVIDER_SPECIFIC_DATA)) {
        return SMS_E_PROVIDERSPECIFICBUFFERWRONGSIZE;
    }
    if (dataSize > SMS_MAX_MESSAGE_BYTES) return SMS_E_TOOMUCHDATA;
    if (dataSize % sizeof(WCHAR) != 0) return SMS_E_INVALIDDATA;
    if (options != SMS_OPTION_DELIVERY_NONE) return E_INVALIDARG;
    auto message = proto::Zeroed<proto::SmsMessage>();
    // The address must end inside its field.
    size_t length = 0;
    while (length < SMS_MAX_ADDRESS_LENGTH && destination->ptsAddress[length] != 0) ++length;
    if (length == 0 || length == SMS_MAX_ADDRESS_LENGTH) return SMS_E_INVALIDADDRESS;
    std::u16string text(dataSize / sizeof(WCHAR), u'\0');
    if (dataSize != 0) std::memcpy(text.data(), data, dataSize);
    message.handle = handle;
    message.addressType = destination->smsatAddressType;
    message.encoding = encoding;
    proto::SetText(message.recipient, std::u16string_view(destination->ptsAddress, length));
    proto::SetText(message.text, text);
    DWORD id = 0;
    HRESULT result = AskSms<proto::MessageId::SmsSend>(message, &id);
    if (SUCCEEDED(result) && messageId != nullptr) *messageId = id;
    return result;
}

extern "C" HRESULT SmsClose(SMS_HANDLE handle) {
    return AskSms<proto::MessageId::SmsClose>(Ref(handle));
}
