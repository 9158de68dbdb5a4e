// Named events over the device server: the backend that the kernel's events use once this
// process has a connection to the server. Every call goes through the calling thread's own
// connection, so a thread blocked in a wait holds up no other thread.
#include "kernel/named_object_backend.h"
#include "server_link/thread_link.h"

#include <ce/threads.h>

namespace ce::window {
namespace {

using proto::MessageId;

uint32_t Open(const WCHAR* name, BOOL manualReset, BOOL initialState, bool openOnly, BOOL* existed,
              DWORD* error) {
    ThreadLink* link = ThreadLink::Get();
    auto request = proto::Zeroed<proto::EventCreate>();
    if (name == nullptr || !proto::Fits(request.name, name)) {
        *error = ERROR_INVALID_PARAMETER;
        return 0;
    }
    if (link == nullptr) {
        *error = ERROR_NOT_READY;
        return 0;
    }
    proto::SetText(request.name, name);
    request.manualReset = manualReset != FALSE;
    request.initialState = initialState != FALSE;
    request.openOnly = openOnly;
    proto::EventOpened opened{};
    if (!link->Request<MessageId::EventCreate>(request, opened)) {
        *error = ERROR_BROKEN_PIPE;
        return 0;
    }
    if (existed != nullptr) *existed = opened.existed ? TRUE : FALSE;
    *error = opened.error;
    return opened.id;
}

BOOL Change(uint32_t handle, proto::EventOp op) {
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return FALSE;
    auto change = proto::Zeroed<proto::EventChange>();
    change.id = handle;
    change.op = op;
    uint32_t error = 0;
    BOOL ok = link->RequestValue<MessageId::EventChange>(change, 0, &error) != 0;
    if (!ok) SetLastError(error);
    return ok;
}

// A wait the server answers; with a wake descriptor, one the thread withdraws when that
// descriptor is written first (the server then answers it at once).
DWORD Wait(const uint32_t* handles, DWORD count, BOOL waitAll, DWORD milliseconds, int wakeFd) {
    if (count == 0 || count > proto::kMaxWaitObjects || (waitAll && count > 1)) {
        SetLastError(count == 0 || count > proto::kMaxWaitObjects ? ERROR_INVALID_PARAMETER
                                                                  : ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return WAIT_FAILED;
    auto wait = proto::Zeroed<proto::EventWait>();
    wait.count = count;
    wait.timeoutMs = milliseconds;
    for (DWORD i = 0; i < count; ++i) wait.ids[i] = handles[i];
    uint32_t seq = link->Start<MessageId::EventWait>(wait);
    proto::Result result{};
    auto awaited = seq == 0 ? ThreadLink::Awaited::kGone
                            : link->Finish<MessageId::EventWait>(seq, result, wakeFd);
    bool withdrawn = awaited == ThreadLink::Awaited::kWoken;
    if (withdrawn) {
        auto withdraw = proto::Zeroed<proto::WaitRef>();
        withdraw.seq = seq;
        link->Tell<MessageId::WithdrawWait>(withdraw);
        awaited = link->Finish<MessageId::EventWait>(seq, result);
    }
    if (awaited != ThreadLink::Awaited::kAnswered) {
        SetLastError(ERROR_BROKEN_PIPE);
        return WAIT_FAILED;
    }
    if (result.error != 0) SetLastError(result.error);
    auto outcome = static_cast<DWORD>(result.value);
    return withdrawn && outcome >= count && outcome != WAIT_FAILED ? kWaitWoken : outcome;
}

const NamedObjectBackend kBackend = {
    [](const WCHAR* name, BOOL manualReset, BOOL initialState, BOOL* existed, DWORD* error) {
        return Open(name, manualReset, initialState, false, existed, error);
    },
    [](const WCHAR* name, DWORD* error) { return Open(name, FALSE, FALSE, true, nullptr, error); },
    [](uint32_t handle) { return Change(handle, proto::kEventSet); },
    [](uint32_t handle) { return Change(handle, proto::kEventReset); },
    [](uint32_t handle) { return Change(handle, proto::kEventPulse); },
    Wait,
    [](uint32_t handle) { Change(handle, proto::kEventClose); },
};

}  // namespace

void InstallNamedEventBackend() {
    ce_SetNamedObjectBackend(&kBackend);
}

}  // namespace ce::window

extern "C" void ce_PrepareNamedObjectBackend(void) {
    // Without a server the event stays in the process; the caller's last error is kept.
    DWORD error = GetLastError();
    if (ce::window::ThreadLink::Get() != nullptr) ce::window::InstallNamedEventBackend();
    SetLastError(error);
}
