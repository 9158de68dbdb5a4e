// Process snapshots: the device's processes as the server lists them, with the program's file
// name in szExeFile.
#include "kernel/kernel_object.h"
#include "server_link/thread_link.h"

#include <ce/threads.h>
#include <ce/toolhelp.h>

#include <algorithm>
#include <memory>
#include <vector>

using ce::window::ThreadLink;
using proto::MessageId;

namespace {

// Copies the whole process list when a snapshot is created and then hands it out entry by entry,
// so processes that start or end later do not change a walk. The list and its read position sit in
// one kernel object behind the handle; all users of that handle therefore share the position.
// Process32FirstW rewinds it and Process32NextW moves on from wherever it stands.
struct Snapshot : ce::kernel::Object {
    std::vector<PROCESSENTRY32W> entries;
    size_t next = 0;
};

// The cast also turns away valid handles of other kinds of object, with the same error as unknown
// ones.
std::shared_ptr<Snapshot> FindSnapshot(HANDLE handle) {
    auto snapshot = std::dynamic_pointer_cast<Snapshot>(ce::kernel::Find(handle));
    if (!snapshot) SetLastError(ERROR_INVALID_HANDLE);
    return snapshot;
}

BOOL Next(HANDLE handle, LPPROCESSENTRY32W entry, bool first) {
    auto snapshot = FindSnapshot(handle);
    if (!snapshot) return FALSE;
    // The caller must set dwSize beforehand, since a whole entry is copied over its memory.
    if (entry == nullptr || entry->dwSize < sizeof(PROCESSENTRY32W)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (first) snapshot->next = 0;
    // Covers an empty list too. The position stays at the end, so further calls keep failing until
    // a rewind.
    if (snapshot->next >= snapshot->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *entry = snapshot->entries[snapshot->next++];
    return TRUE;
}

}  // namespace

extern "C" {

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return INVALID_HANDLE_VALUE;
    auto snapshot = std::make_shared<Snapshot>();
    // One request per index; the first index without a process ends the list.
    for (uint32_t index = 0;; ++index) {
        auto at = proto::Zeroed<proto::ListAt>();
        at.index = index;
        proto::ProcessEntry listed{};
        // A failure midway drops the entries gathered so far, so a partial list is not handed out.
        if (!link->Request<MessageId::ListProcess>(at, listed)) return INVALID_HANDLE_VALUE;
        if (!listed.exists) break;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        entry.th32ProcessID = static_cast<DWORD>(listed.pid);
        entry.cntThreads = 1;
        std::u16string program = proto::GetText(listed.program);
        // For \Windows\app.exe the last backslash is at 8 and the name starts at 9. Without a
        // backslash, npos + 1 wraps to 0 and the whole text is kept.
        std::u16string name = program.substr(program.find_last_of(u'\\') + 1);
        // Longer names are cut to leave room for the terminating zero.
        size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
        std::copy(name.begin(), name.begin() + n, entry.szExeFile);
        entry.szExeFile[n] = 0;
        snapshot->entries.push_back(entry);
    }
    return ce::kernel::Insert(snapshot);
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
    return Next(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
    return Next(snapshot, entry, false);
}

BOOL CloseToolhelp32Snapshot(HANDLE snapshot) {
    return CloseHandle(snapshot);
}

}  // extern "C"
