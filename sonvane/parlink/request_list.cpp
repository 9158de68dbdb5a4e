// The pending-request list, its record cache, the blocking wait for a reply and the matching of
// LINE_REPLY messages.
#include "request_list.h"

#include "event_queue.h"
#include "line_state.h"
#include "parlink.h"
#include "parlink_log.h"

#include <cstring>
#include <mutex>
#include <new>

namespace {

// Up to five freed records stay for reuse; a further one goes back to the heap.
constexpr int kCachedRecords = 5;

struct RequestPool {
    std::mutex lock;
    RequestRecord* cached[kCachedRecords];
    int count;
};

RequestPool g_Pool;

RequestRecord* TakeRecord() {
    {
        std::lock_guard<std::mutex> hold(g_Pool.lock);
        if (g_Pool.count > 0) return g_Pool.cached[--g_Pool.count];
    }
    return new (std::nothrow) RequestRecord;
}

void GiveBackRecord(RequestRecord* record) {
    {
        std::lock_guard<std::mutex> hold(g_Pool.lock);
        if (g_Pool.count < kCachedRecords) {
            g_Pool.cached[g_Pool.count++] = record;
            return;
        }
    }
    delete record;
}

// The event 255 payload: kind (16 bits), two zero bytes, the error (32 bits), little-endian.
void RaiseReplyFailed(WORD kind, LONG error) {
    BYTE payload[8] = {};
    payload[0] = static_cast<BYTE>(kind & 0xFF);
    payload[1] = static_cast<BYTE>(kind >> 8);
    const DWORD bits = static_cast<DWORD>(error);
    for (int i = 0; i < 4; ++i) payload[4 + i] = static_cast<BYTE>(bits >> (8 * i));
    NetworkEvent(NETWORK_EVENT_REPLY_FAILED, payload, sizeof(payload));
}

}  // namespace

void CreateRequestPool() {
    g_Pool.count = 0;
    g_Line.pending.first = nullptr;
    g_Line.pending.count = 0;
}

void DestroyRequestPool() {
    DeleteAllRequests();
    for (int i = 0; i < g_Pool.count; ++i) delete g_Pool.cached[i];
    g_Pool.count = 0;
}

LONG AddRequest(LONG requestId, WORD kind, HANDLE completion, HCALL call) {
    RequestRecord* record = TakeRecord();
    if (record == nullptr) return ERROR_OUTOFMEMORY;
    record->requestId = requestId;
    record->kind = kind;
    record->completion = completion;
    record->replyResult = 0;
    record->call = call;
    record->previous = nullptr;
    record->next = g_Line.pending.first;
    if (record->next != nullptr) record->next->previous = record;
    g_Line.pending.first = record;
    ++g_Line.pending.count;
    return 0;
}

RequestRecord* FindRequest(LONG requestId) {
    for (RequestRecord* record = g_Line.pending.first; record != nullptr; record = record->next) {
        if (record->requestId == requestId) return record;
    }
    return nullptr;
}

void RemoveRequest(RequestRecord* record) {
    if (record->previous != nullptr) {
        record->previous->next = record->next;
    } else {
        g_Line.pending.first = record->next;
    }
    if (record->next != nullptr) record->next->previous = record->previous;
    --g_Line.pending.count;
    GiveBackRecord(record);
}

void DeleteAllRequests() {
    while (g_Line.pending.first != nullptr) RemoveRequest(g_Line.pending.first);
}

LONG BlockingTapiCall(LONG requestId) {
    const DWORD timeout = g_Line.blockingTimeout;
    HANDLE completion = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (completion == nullptr) {
        const LONG error = static_cast<LONG>(GetLastError());
        ParlinkLog(u"TAPI: BlockingTapiCall - CreateEvent Failed: %d", error);
        return error;
    }
    if (AddRequest(requestId, NETWORK_REQUEST_BLOCKING, completion) != 0) {
        CloseHandle(completion);
        return ERROR_OUTOFMEMORY;
    }
    // The event thread needs the lock to deliver the reply.
    const DWORD waited =
        LineUnlockedCounted([&] { return WaitForSingleObject(completion, timeout); });
    // This wait's own record, found by its event.
    RequestRecord* record = g_Line.pending.first;
    while (record != nullptr && record->completion != completion) record = record->next;
    LONG result = ERROR_TIMEOUT;
    if (waited == WAIT_OBJECT_0) result = record != nullptr ? record->replyResult : ERROR_NOT_FOUND;
    // A reply that comes later finds no record.
    if (record != nullptr) RemoveRequest(record);
    CloseHandle(completion);
    return result;
}

void TapiEventLineReply(LONG requestId, LONG result) {
    RequestRecord* record = FindRequest(requestId);
    if (record == nullptr) {
        ParlinkLog(u"TAPI: Network - TapiEventLineReply: Reply for non-existent call.");
        return;
    }
    if (record->completion != nullptr) {
        // The waiter takes the record out of the list.
        ParlinkLog(u"TAPI: Network - TapiEventLineReply: Reply for synchronous call.");
        record->replyResult = result;
        SetEvent(record->completion);
        return;
    }
    const WORD kind = record->kind;
    // A call whose placing failed never existed: it leaves the active slot, where it waited for
    // its dialling message.
    if (result != 0 && record->call != 0 && g_Line.activeCall == record->call) {
        g_Line.activeCall = 0;
    }
    RemoveRequest(record);
    if (result != 0) LineUnlockedForEvent([&] { RaiseReplyFailed(kind, result); });
}
