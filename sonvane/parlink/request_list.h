// The pending-request list: one record per asynchronous platform request whose LINE_REPLY has
// not come yet, so that each reply finds who asked. A reply that a blocking caller waits for
// wakes it (BlockingTapiCall); a failed reply that nobody waits for becomes event 255.
//
// Records are recycled through a small cache with a lock of its own; the list itself is part of
// the line state and guarded by the library lock.
#pragma once

#include <ce/tapi.h>
#include <ce/types.h>

struct RequestRecord {
    LONG requestId;     // the positive identifier the platform returned
    WORD kind;          // NETWORK_REQUEST_
    HANDLE completion;  // signalled by the reply; only for a blocking wait
    LONG replyResult;   // 0 or the platform's negative error
    HCALL call;         // the call a make-call request placed in the active slot, else 0
    RequestRecord* previous;
    RequestRecord* next;
};

// Newest first; searches find the newest record with an identifier.
struct RequestList {
    RequestRecord* first;
    DWORD count;
};

// Library load and unload: the record cache and its lock.
void CreateRequestPool();
void DestroyRequestPool();

// With the library lock held. AddRequest gives 0, or 14 when no record can be had.
LONG AddRequest(LONG requestId, WORD kind, HANDLE completion, HCALL call = 0);
RequestRecord* FindRequest(LONG requestId);
void RemoveRequest(RequestRecord* record);
void DeleteAllRequests();

// Waits (outside the lock) for the reply to a request: 1460 on time-out, 1168 when the record
// vanished, 14 without a record, the reply's result, or the platform's error when the wait's
// event cannot be made. Entered with the library lock held once.
LONG BlockingTapiCall(LONG requestId);

// LINE_REPLY: parameter 1 the request identifier, parameter 2 the result.
void TapiEventLineReply(LONG requestId, LONG result);
