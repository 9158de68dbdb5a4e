// How the phone functions of libce reach the device's modem: one request over the calling
// thread's connection to the device server. A program without a device server has no modem:
// its line functions answer LINEERR_NODRIVER and its SMS functions E_FAIL.
#pragma once

#include "server_link/thread_link.h"

#include <ce/tapi.h>

#include <shared_mutex>

namespace ce::phone {

// Sends a request to the modem and takes its typed answer; false when the modem cannot be
// reached. The caller's last error is left as it was.
template <proto::MessageId Id>
bool AskModem(const typename proto::PayloadOf<Id>::Type& request, proto::AnswerOf<Id>& answer) {
    DWORD lastError = GetLastError();
    window::ThreadLink* link = window::ThreadLink::Get();
    bool answered = link != nullptr && link->Request<Id>(request, answer);
    SetLastError(lastError);
    return answered;
}

// A request answered by PhoneValues: the function's result (LINEERR_NODRIVER when the modem
// cannot be reached); values receives what it gives back.
template <proto::MessageId Id>
LONG AskLine(const typename proto::PayloadOf<Id>::Type& request,
             proto::PhoneValues* values = nullptr) {
    proto::PhoneValues answer{};
    if (!AskModem<Id>(request, answer)) return static_cast<LONG>(LINEERR_NODRIVER);
    if (values != nullptr) *values = answer;
    return answer.result;
}

// lineMakeCall writes the new call's handle before any thread of the program holds a message of
// that call: it holds this lock exclusively from its request until the handle is written, and
// lineGetMessage takes it shared before it hands a message over. The modem sends a call's
// messages only after it has answered the request, so no taker can come first.
std::shared_mutex& NewCallLock();

// The payload of a request about one handle, or a handle and a value.
inline proto::PhoneRef Ref(DWORD handle) {
    auto ref = proto::Zeroed<proto::PhoneRef>();
    ref.handle = handle;
    return ref;
}
inline proto::PhoneValue RefValue(DWORD handle, DWORD value) {
    auto ref = proto::Zeroed<proto::PhoneValue>();
    ref.handle = handle;
    ref.value = value;
    return ref;
}

// Whether a zero-terminated text fits a message field of capacity units; false for NULL.
template <size_t N>
bool TextFits(const proto::Text<N>& field, LPCWSTR text, std::u16string& out) {
    if (text == nullptr) return false;
    size_t length = 0;
    while (length <= N && text[length] != 0) ++length;
    if (length > N) return false;
    out.assign(text, length);
    return proto::Fits(field, out);
}

}  // namespace ce::phone
