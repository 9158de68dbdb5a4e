// The handheld's SMS interface: opening the text message protocol, sending a message, closing.
//
// The functions live in libce; sent messages go to the cellular modem of the device server,
// which keeps them in its outbox (recipient, text and time), where `handheld phone outbox`
// shows them. Results are HRESULTs: S_OK, or a negative value on failure.
#pragma once

#include <ce/types.h>

typedef DWORD SMS_HANDLE;
typedef DWORD SMS_MESSAGE_ID;

// The text message protocol, the only one the handheld offers.
#define SMS_MSGTYPE_TEXT u"Microsoft Text SMS Protocol"

// Modes of SmsOpen. Only sending is offered.
#define SMS_MODE_RECEIVE 0x00000001
#define SMS_MODE_SEND 0x00000002

// SMS_ADDRESS.smsatAddressType
typedef DWORD SMS_ADDRESS_TYPE;
#define SMSAT_UNKNOWN 0
#define SMSAT_INTERNATIONAL 1
#define SMSAT_NATIONAL 2
#define SMSAT_NETWORKSPECIFIC 3
#define SMSAT_SUBSCRIBER 4
#define SMSAT_ALPHANUMERIC 5
#define SMSAT_ABBREVIATED 6

// Data encodings of SmsSendMessage: the platform picks the most compact one for SMSDE_OPTIMAL.
typedef DWORD SMS_DATA_ENCODING;
#define SMSDE_OPTIMAL 0
#define SMSDE_GSM 1
#define SMSDE_UCS2 2

// SmsSendMessage options.
#define SMS_OPTION_DELIVERY_NONE 0x00000000

// TEXT_PROVIDER_SPECIFIC_DATA fields.
#define PS_MESSAGE_OPTION_NONE 0x00000000
#define PS_MESSAGE_CLASS0 0
#define PS_MESSAGE_CLASS1 1
#define PS_MESSAGE_CLASS2 2
#define PS_MESSAGE_CLASS3 3
#define PSRO_NONE 0

#define SMS_MAX_ADDRESS_LENGTH 256
#define SMS_DATAGRAM_SIZE 140
// The longest message body the handheld sends, in bytes (UTF-16 text: 1024 characters).
#define SMS_MAX_MESSAGE_BYTES 2048

// Errors of the SMS interface (besides E_INVALIDARG for a bad argument or handle and E_FAIL).
#define SMS_E_INVALIDPROTOCOL ((HRESULT)0x82000001u)  // not the text message protocol
#define SMS_E_TOOMUCHDATA ((HRESULT)0x82000002u)      // body over SMS_MAX_MESSAGE_BYTES
#define SMS_E_INVALIDDATA ((HRESULT)0x82000003u)      // body of an odd size
#define SMS_E_PROVIDERSPECIFICBUFFERWRONGSIZE ((HRESULT)0x82000004u)
#define SMS_E_INVALIDADDRESS ((HRESULT)0x82000005u)    // empty or unterminated address
#define SMS_E_RADIOUNAVAILABLE ((HRESULT)0x82000006u)  // the radio is off or not registered

struct SMS_ADDRESS {
    SMS_ADDRESS_TYPE smsatAddressType;
    WCHAR ptsAddress[SMS_MAX_ADDRESS_LENGTH];  // zero-terminated
};

struct TEXT_PROVIDER_SPECIFIC_DATA {
    DWORD dwMessageOptions;  // PS_MESSAGE_OPTION_
    DWORD psMessageClass;    // PS_MESSAGE_CLASS
    DWORD psReplaceOption;   // PSRO_
    DWORD dwHeaderDataSize;
    BYTE pbHeaderData[SMS_DATAGRAM_SIZE];
    BOOL fMessageContainsEMSHeaders;
    DWORD dwProtocolID;
};

static_assert(sizeof(SMS_ADDRESS) == 516, "SMS_ADDRESS is 516 bytes");
static_assert(sizeof(TEXT_PROVIDER_SPECIFIC_DATA) == 164,
              "TEXT_PROVIDER_SPECIFIC_DATA is 164 bytes");

extern "C" {

// Opens the protocol SMS_MSGTYPE_TEXT in SMS_MODE_SEND; *handle receives the SMS handle and
// *messageAvailableEvent (may be NULL) an event that is signalled and stays so, so that a wait on
// it returns at once. The caller closes the event with CloseHandle after SmsClose.
HRESULT SmsOpen(LPCWSTR protocol, DWORD modes, SMS_HANDLE* handle, HANDLE* messageAvailableEvent);
// Sends the body (UTF-16 text, dataSize bytes, no terminating zero) to destination. smscAddress
// and validityPeriod may be NULL (the device's own service centre, no limit); providerData is a
// TEXT_PROVIDER_SPECIFIC_DATA of its size. *messageId (may be NULL) receives the outbox number.
HRESULT SmsSendMessage(SMS_HANDLE handle, const SMS_ADDRESS* smscAddress,
                       const SMS_ADDRESS* destination, const SYSTEMTIME* validityPeriod,
                       const BYTE* data, DWORD dataSize, const BYTE* providerData,
                       DWORD providerDataSize, SMS_DATA_ENCODING encoding, DWORD options,
                       SMS_MESSAGE_ID* messageId);
HRESULT SmsClose(SMS_HANDLE handle);

}  // extern "C"
