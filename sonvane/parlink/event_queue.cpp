// The event queue, the consumer's callback pointer and the delivery of events.
//
// The queue has a lock of its own, held only while a record is appended, moved or copied, never
// while the callback runs, so a callback that polls the queue or raises another event cannot
// deadlock. Up to three threads reach it at once: the event thread, the data reader thread and
// a consumer thread in CheckNetworkEvent.
#include "event_queue.h"

#include "parlink.h"
#include "parlink_log.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

struct EventRecord {
    DWORD code;
    BYTE payload[NETWORK_EVENT_PAYLOAD_BYTES];
    DWORD size;
};

struct EventQueue {
    std::mutex lock;
    EventRecord records[PARLINK_EVENT_QUEUE_LENGTH];
    DWORD count = 0;
};

EventQueue g_Events;
std::atomic<NetworkEventCallback> g_EventCallback{nullptr};
thread_local bool t_deliveringEvent = false;

// With the queue lock held.
void RemoveFirst() {
    if (g_Events.count == 0) return;
    std::memmove(&g_Events.records[0], &g_Events.records[1],
                 sizeof(EventRecord) * (g_Events.count - 1));
    --g_Events.count;
    ParlinkLog(u"RemoveFirst/events=%d", g_Events.count);
}

void PushEvent(DWORD code, const BYTE* payload, DWORD size) {
    // The payload area holds 1024 bytes, but only payloads of at most 1023 are queued; the
    // callback still receives the larger ones.
    if (size >= NETWORK_EVENT_PAYLOAD_BYTES) return;
    std::lock_guard<std::mutex> hold(g_Events.lock);
    if (g_Events.count == PARLINK_EVENT_QUEUE_LENGTH) RemoveFirst();
    EventRecord& record = g_Events.records[g_Events.count];
    record.code = code;
    record.size = size;
    if (size > 0 && payload != nullptr) std::memcpy(record.payload, payload, size);
    ++g_Events.count;
    ParlinkLog(u"PushEvent %x/events=%d", code, g_Events.count);
}

LONG PopEvent(DWORD* code, BYTE* buffer, DWORD* size) {
    std::lock_guard<std::mutex> hold(g_Events.lock);
    if (g_Events.count == 0) {
        *code = 0;
        *size = 0;
        return -1;
    }
    const EventRecord& oldest = g_Events.records[0];
    *code = oldest.code;
    *size = oldest.size;
    if (oldest.size > 0) std::memcpy(buffer, oldest.payload, oldest.size);
    ParlinkLog(u"PopEvent %X", *code);
    RemoveFirst();
    ParlinkLog(u"PopEvent %x/psize=%d", *code, *size);
    return 0;
}

DWORD QueuedEvents() {
    std::lock_guard<std::mutex> hold(g_Events.lock);
    return g_Events.count;
}

}  // namespace

void NetworkEvent(DWORD code, const BYTE* payload, DWORD size) {
    PushEvent(code, payload, size);
    NetworkEventCallback callback = g_EventCallback.load();
    ParlinkLog(u"NetworkEvent [%x], size=%d, callback_ptr = %X, QUEUE_Events=%d", code, size,
               reinterpret_cast<uintptr_t>(callback), QueuedEvents());
    // The payload stays the caller's: the callback may read it only during the call.
    if (callback == nullptr) return;
    const bool outer = t_deliveringEvent;
    t_deliveringEvent = true;
    callback(code, const_cast<BYTE*>(payload), size);
    t_deliveringEvent = outer;
}

bool DeliveringEvent() {
    return t_deliveringEvent;
}

extern "C" {

PARLINK_EXPORT void SetNetworkEventCallback(NetworkEventCallback callback) {
    ParlinkLog(u"SetNetworkEventCallback Callback=%X", reinterpret_cast<uintptr_t>(callback));
    g_EventCallback.store(callback);
}

PARLINK_EXPORT LONG CheckNetworkEvent(DWORD* code, BYTE* buffer, DWORD* size) {
    // Missing places for the answer leave the queue as it is.
    if (code == nullptr || buffer == nullptr || size == nullptr) return -1;
    return PopEvent(code, buffer, size);
}

}  // extern "C"
