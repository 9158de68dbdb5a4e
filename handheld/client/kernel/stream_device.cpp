// The stream-device driver table and the calls on its handles: CreateFileW (devices, and plain
// files through files/file_handle.h), ReadFile, WriteFile and DeviceIoControl.
#include "kernel/stream_device.h"

#include "files/file_handle.h"

#include <ce/files.h>

#include <mutex>
#include <string>
#include <vector>

namespace ce::kernel {
namespace {

// Keeps a table of stream drivers keyed by name prefix and carries file-style calls from a handle
// to the object behind it. Opening chooses between a driver and a plain file by the shape of the
// name, then puts the resulting stream in the shared handle table. Reads, writes and control calls
// look the handle up again and dispatch to the stream's virtual methods. The driver table has its
// own lock, which is held only for lookups and changes, not while a driver opens or transfers
// data.
std::mutex g_driversLock;
std::vector<StreamDriver>& Drivers() {
    // Built on first use, so a driver may register during static initialization of another source
    // file.
    static std::vector<StreamDriver> drivers;
    return drivers;
}

char16_t Upper(char16_t c) {
    // Folds only ASCII letters, independent of locale; digits, the colon and accented letters
    // compare exactly.
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool StartsWithNoCase(std::u16string_view name, std::u16string_view prefix) {
    // Keeps name[i] in range below. An empty prefix passes and matches every name.
    if (prefix.size() > name.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Upper(name[i]) != Upper(prefix[i])) return false;
    }
    return true;
}

// The open function of the driver with the longest prefix of name, or nullptr.
StreamOpen DriverFor(std::u16string_view name) {
    std::lock_guard<std::mutex> lock(g_driversLock);
    const StreamDriver* best = nullptr;
    for (const StreamDriver& driver : Drivers()) {
        std::u16string_view prefix = driver.prefix;
        // With prefixes "COM" and "COM1", the name "com1:" matches both and the longer one wins.
        // On equal lengths the strict comparison keeps the driver registered first.
        if (StartsWithNoCase(name, prefix) &&
            (best == nullptr || prefix.size() > std::u16string_view(best->prefix).size())) {
            best = &driver;
        }
    }
    // The function pointer is copied out before the lock is released, since best points into a
    // vector that a later registration may reallocate.
    return best ? best->open : nullptr;
}

// The stream handle of a handle: a device or a plain file; nullptr with ERROR_INVALID_HANDLE.
std::shared_ptr<StreamHandle> StreamOf(HANDLE handle) {
    // The cast yields null both for an unknown handle and for an object that is not a stream, such
    // as an event. Find sets the error only in the first case, hence the call below. The returned
    // pointer keeps the stream alive if another thread closes the handle during a transfer.
    auto stream = std::dynamic_pointer_cast<StreamHandle>(Find(handle));
    if (stream == nullptr) SetLastError(ERROR_INVALID_HANDLE);
    return stream;
}

}  // namespace

// Default for streams without control codes. Like the two defaults below, it leaves the count
// untouched, so the caller reports its initial zero.
BOOL StreamHandle::IoControl(DWORD, const void*, DWORD, void*, DWORD, DWORD*) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

BOOL StreamHandle::Read(void*, DWORD, DWORD*) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

BOOL StreamHandle::Write(const void*, DWORD, DWORD*) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

void RegisterStreamDriver(const StreamDriver& driver) {
    std::lock_guard<std::mutex> lock(g_driversLock);
    // Registering a prefix again replaces its entry, comparing case exactly. Streams already open
    // are separate objects and stay as they are.
    std::erase_if(Drivers(), [&driver](const StreamDriver& known) {
        return std::u16string_view(known.prefix) == driver.prefix;
    });
    Drivers().push_back(driver);
}

void UnregisterStreamDriver(std::u16string_view prefix) {
    std::lock_guard<std::mutex> lock(g_driversLock);
    std::erase_if(Drivers(), [prefix](const StreamDriver& known) {
        return std::u16string_view(known.prefix) == prefix;
    });
}

bool IsDeviceName(std::u16string_view name) {
    // The handheld's device names are a few letters, a digit and the colon ("COM1:").
    constexpr size_t kLongestDeviceName = 8;
    // "COM1:" passes with five characters, and so does "C:"; "COM1" without the colon, a lone ":"
    // and any path with a slash go to the file code.
    return name.size() >= 2 && name.size() <= kLongestDeviceName && name.back() == u':' &&
           name.find_first_of(u"\\/") == std::u16string_view::npos;
}

}  // namespace ce::kernel

extern "C" HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                              DWORD disposition, DWORD, HANDLE) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string_view text = name;
    std::shared_ptr<ce::kernel::StreamHandle> stream;
    DWORD error = ERROR_SUCCESS;
    if (ce::kernel::IsDeviceName(text)) {
        ce::kernel::StreamOpen open = ce::kernel::DriverFor(text);
        if (open == nullptr) {
            error = ERROR_FILE_NOT_FOUND;
        } else {
            stream = open(text, access, error);
            // A driver that fails without giving a reason still yields an error, so an invalid
            // handle never comes with ERROR_SUCCESS.
            if (stream == nullptr && error == ERROR_SUCCESS) error = ERROR_GEN_FAILURE;
        }
    } else {
        stream = ce::files::OpenFileHandle(name, access, shareMode, disposition, error);
    }
    if (stream == nullptr) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    // From here the handle table owns the stream, until CloseHandle removes it.
    HANDLE handle = ce::kernel::Insert(std::move(stream));
    // A plain file that existed under CREATE_ALWAYS or OPEN_ALWAYS says so.
    SetLastError(error);
    return handle;
}

extern "C" BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read,
                         LPOVERLAPPED overlapped) {
    DWORD done = 0;
    // Cleared before any check, so rejected arguments and bad handles also report zero bytes.
    if (read != nullptr) *read = 0;
    // Only synchronous calls are accepted. A null buffer is allowed when the length is zero, and
    // the stream still sees that call.
    if (overlapped != nullptr || (buffer == nullptr && toRead != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto stream = ce::kernel::StreamOf(file);
    if (stream == nullptr) return FALSE;
    // The stream always gets a valid count pointer, even when the caller passed none.
    BOOL ok = stream->Read(buffer, toRead, &done);
    if (read != nullptr) *read = done;
    return ok;
}

extern "C" BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                          LPOVERLAPPED overlapped) {
    DWORD done = 0;
    if (written != nullptr) *written = 0;
    if (overlapped != nullptr || (buffer == nullptr && toWrite != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto stream = ce::kernel::StreamOf(file);
    if (stream == nullptr) return FALSE;
    BOOL ok = stream->Write(buffer, toWrite, &done);
    // Stored on failure too, so a partial write remains visible to the caller.
    if (written != nullptr) *written = done;
    return ok;
}

extern "C" BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out,
                                DWORD outSize, LPDWORD returned, LPOVERLAPPED overlapped) {
    DWORD done = 0;
    if (returned != nullptr) *returned = 0;
    // Each buffer is checked against its own size: a query with no input and a 4-byte output
    // passes, while a null output with size 4 is refused.
    if (overlapped != nullptr || (in == nullptr && inSize != 0) ||
        (out == nullptr && outSize != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto stream = ce::kernel::StreamOf(device);
    if (stream == nullptr) return FALSE;
    BOOL ok = stream->IoControl(code, in, inSize, out, outSize, &done);
    if (returned != nullptr) *returned = done;
    return ok;
}
