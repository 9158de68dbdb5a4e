// The stream-device driver table of libce's handle table: CreateFileW on a device name ("BTD0:",
// "BAG0:", "WAV1:", "COM1:") asks the driver whose prefix the name starts with to open it, and
// the handle it makes serves ReadFile, WriteFile, DeviceIoControl and CloseHandle.
//
// A driver is one entry: a name prefix and an open function that makes the per-handle state, a
// StreamHandle whose methods are the device's read, write, control and close. The state lives
// in this process; where the device is a piece of the device server, the handle's methods ask
// the server. Blocks that carry pointers (a request block pointing at a buffer of the caller)
// are marshalled by the driver — it reads what the pointers point at and sends flat copies —
// and are never sent as they are.
//
// A driver of libce registers itself where it is defined:
//
//   std::shared_ptr<ce::kernel::StreamHandle> OpenGateway(std::u16string_view name,
//                                                          DWORD access, DWORD& error);
//   CE_STREAM_DRIVER(u"BAG0:", OpenGateway);
#pragma once

#include "kernel_object.h"

#include <ce/types.h>

#include <memory>
#include <string_view>

namespace ce::kernel {

// The per-handle state of an open stream device. Each method sets the last error when it
// returns FALSE; the defaults refuse with ERROR_INVALID_FUNCTION (a device that cannot be read,
// written or controlled that way). Closing is Object::Closed (CloseHandle, possibly while
// another thread still reads) and then the destructor (when the last use ends).
class StreamHandle : public Object {
  public:
    // DeviceIoControl: reads inSize bytes at in, writes at most outSize bytes at out and sets
    // *returned to how many. returned is never null here.
    virtual BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                           DWORD* returned);
    // ReadFile and WriteFile; done is never null here.
    virtual BOOL Read(void* buffer, DWORD size, DWORD* done);
    virtual BOOL Write(const void* buffer, DWORD size, DWORD* done);
};

// Opens the device `name` (as the caller wrote it, e.g. u"COM1:") with CreateFileW's access
// mask: its state, or nullptr with error set (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ...).
using StreamOpen = std::shared_ptr<StreamHandle> (*)(std::u16string_view name, DWORD access,
                                                     DWORD& error);

struct StreamDriver {
    // What device names start with, compared without case: "BTD0:" for one device, "COM" for
    // the ports COM1: to COM9: (the open function then checks the rest of the name).
    const char16_t* prefix;
    StreamOpen open;
};

// Adds a driver (replacing one with the same prefix). The longest matching prefix wins.
void RegisterStreamDriver(const StreamDriver& driver);
// Removes the driver of that prefix, if any (tests).
void UnregisterStreamDriver(std::u16string_view prefix);

// Whether CreateFileW takes the name for a device name: a short name ending in a colon, with no
// path separator.
bool IsDeviceName(std::u16string_view name);

struct StreamDriverRegistration {
    explicit StreamDriverRegistration(const StreamDriver& driver) { RegisterStreamDriver(driver); }
};

}  // namespace ce::kernel

#define CE_STREAM_DRIVER(prefix, open)                                     \
    static ::ce::kernel::StreamDriverRegistration ce_stream_driver_##open( \
        ::ce::kernel::StreamDriver{prefix, open})
