// CreateFileW, ReadFile, WriteFile, DeviceIoControl and CloseHandle over the stream-device driver
// table, proved with a test driver: an echo device whose control codes reverse a block and read a
// block that points at the caller's text (marshalled by the driver); and plain files of the
// device's fs/ folder.
#include "client/kernel/stream_device.h"

#include <ce/files.h>
#include <ce/threads.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "temp_device.h"

namespace {

// Puts an echo device in memory behind the driver table and drives it through the ordinary file
// calls, then checks plain files through the same calls. The fixture registers two drivers with
// overlapping prefixes: OpenEcho gives out an EchoDevice, OpenMissing refuses with an error.
// Reads, writes and control codes on an opened handle reach the device object, and closing the
// handle ends in Closed, which g_closed counts. A driver has to be registered before its name is
// opened, and TearDown removes both before the base fixture deletes the folder.
constexpr DWORD kReverse = 0x1001;  // out = in, reversed
constexpr DWORD kMeasure = 0x1002;  // in: a TextBlock; out: the DWORD length of its text

// A request block that points at the caller's memory, as the Bluetooth stack's blocks do.
struct TextBlock {
    // Borrowed from the caller and measured by length, so it needs no terminating zero but must
    // stay alive during the control call.
    const char* text;
    DWORD length;
};

// Counts over the whole process and is not reset between tests, so a test compares it with a value
// taken just before.
std::atomic<int> g_closed{0};

// A queue of bytes: Write appends at the end, Read takes from the front and removes what it gave.
// After "hello" is written, a read of 8 bytes gives 5 and leaves the queue empty.
class EchoDevice : public ce::kernel::StreamHandle {
  public:
    BOOL Write(const void* buffer, DWORD size, DWORD* done) override {
        bytes_.append(static_cast<const char*>(buffer), size);
        *done = size;
        return TRUE;
    }
    // The smaller of the two sizes bounds the copy, so neither the caller's buffer nor the queue
    // is overrun. An empty queue gives TRUE with a count of zero instead of waiting.
    BOOL Read(void* buffer, DWORD size, DWORD* done) override {
        *done = static_cast<DWORD>(std::min<size_t>(size, bytes_.size()));
        std::memcpy(buffer, bytes_.data(), *done);
        bytes_.erase(0, *done);
        return TRUE;
    }
    // The sizes are part of the match: a known code with a block of the wrong size goes to the
    // base class just like an unknown code.
    BOOL IoControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                   DWORD* returned) override {
        if (code == kReverse && outSize >= inSize) {
            const char* from = static_cast<const char*>(in);
            // The two buffers must not overlap. The count returned is inSize even when the output
            // buffer is larger.
            std::reverse_copy(from, from + inSize, static_cast<char*>(out));
            *returned = inSize;
            return TRUE;
        }
        if (code == kMeasure && inSize == sizeof(TextBlock) && outSize == sizeof(DWORD)) {
            // The driver reads what the block points at; only the copy would travel on.
            TextBlock block;
            // Copied out because an untyped pointer need not be aligned for a TextBlock.
            std::memcpy(&block, in, sizeof block);
            std::string copy(block.text, block.length);
            DWORD length = static_cast<DWORD>(copy.size());
            std::memcpy(out, &length, sizeof length);
            *returned = sizeof length;
            return TRUE;
        }
        return StreamHandle::IoControl(code, in, inSize, out, outSize, returned);
    }
    void Closed() override { ++g_closed; }

  private:
    std::string bytes_;
};

// Refuses an open without write access. A driver refuses by returning null with error set, and the
// caller of CreateFileW finds that code in GetLastError. Each successful open makes a device with
// a queue of its own.
std::shared_ptr<ce::kernel::StreamHandle> OpenEcho(std::u16string_view, DWORD access,
                                                   DWORD& error) {
    if ((access & GENERIC_WRITE) == 0) {
        error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    return std::make_shared<EchoDevice>();
}

// Claims every name starting "TST" that the echo device's own prefix does not.
std::shared_ptr<ce::kernel::StreamHandle> OpenMissing(std::u16string_view, DWORD, DWORD& error) {
    // A code that the other cases do not expect, so a test can tell that this driver answered.
    error = ERROR_NOT_READY;
    return nullptr;
}

// The name "TST0:" also begins with "TST", so both drivers match it and the longer prefix has to
// win.
class StreamDevices : public TempDevice {
  protected:
    void SetUp() override {
        TempDevice::SetUp();
        ce::kernel::RegisterStreamDriver({u"TST0:", &OpenEcho});
        ce::kernel::RegisterStreamDriver({u"TST", &OpenMissing});
    }
    void TearDown() override {
        // One test has removed this driver itself by now, so the call must also do when there is
        // nothing left to remove.
        ce::kernel::UnregisterStreamDriver(u"TST0:");
        ce::kernel::UnregisterStreamDriver(u"TST");
        TempDevice::TearDown();
    }
    static HANDLE Open(const char16_t* name, DWORD access, DWORD disposition = OPEN_EXISTING) {
        return CreateFileW(name, access, 0, nullptr, disposition, 0, nullptr);
    }
};

TEST_F(StreamDevices, ADriverServesReadWriteControlAndClose) {
    HANDLE echo = Open(u"tst0:", GENERIC_READ | GENERIC_WRITE);  // names compare without case
    ASSERT_NE(echo, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(echo, "hello", 5, &done, nullptr));
    EXPECT_EQ(done, 5u);
    char buffer[8] = {};
    // The leading :: picks the file call; inside the fixture a plain ReadFile is the TempDevice
    // helper that reads a whole file on the host.
    ASSERT_TRUE(::ReadFile(echo, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "hello");

    char reversed[3] = {};
    ASSERT_TRUE(
        DeviceIoControl(echo, kReverse, const_cast<char*>("abc"), 3, reversed, 3, &done, nullptr));
    EXPECT_EQ(std::string(reversed, done), "cba");
    std::string text = "pointed at";
    TextBlock block{text.data(), static_cast<DWORD>(text.size())};
    DWORD length = 0;
    ASSERT_TRUE(DeviceIoControl(echo, kMeasure, &block, sizeof block, &length, sizeof length, &done,
                                nullptr));
    EXPECT_EQ(length, text.size());
    EXPECT_FALSE(DeviceIoControl(echo, 0x7777, nullptr, 0, nullptr, 0, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));

    int closedBefore = g_closed.load();
    EXPECT_TRUE(CloseHandle(echo));
    EXPECT_EQ(g_closed.load(), closedBefore + 1);
    EXPECT_FALSE(::ReadFile(echo, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(StreamDevices, TheLongestPrefixPicksTheDriverAndUnknownNamesAreNotFound) {
    struct Case {
        const char16_t* name;
        DWORD access;
        DWORD error;
    };
    const Case cases[] = {
        {u"TST1:", GENERIC_WRITE, ERROR_NOT_READY},       // only the short prefix matches
        {u"TST0:", GENERIC_READ, ERROR_ACCESS_DENIED},    // the echo driver refuses
        {u"XYZ9:", GENERIC_WRITE, ERROR_FILE_NOT_FOUND},  // no driver
        {nullptr, GENERIC_WRITE, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Cleared so that a code left by the case before cannot pass for this one.
        SetLastError(0);
        EXPECT_EQ(Open(c.name, c.access), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Without the longer prefix the same name falls to the "TST" driver, and the error becomes its
    // ERROR_NOT_READY.
    ce::kernel::UnregisterStreamDriver(u"TST0:");
    EXPECT_EQ(Open(u"TST0:", GENERIC_WRITE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
}

TEST_F(StreamDevices, OnlyFilesAndDevicesAreReadOrControlled) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    char buffer[4];
    // Starts at 7 to show that a failed read sets the count to zero.
    DWORD done = 7;
    EXPECT_FALSE(::ReadFile(event, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(DeviceIoControl(event, kReverse, nullptr, 0, nullptr, 0, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(event);

    // A plain file is a valid handle but serves no control codes, so its error differs from that
    // of the event above.
    HANDLE file = Open(u"\\plain.txt", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeviceIoControl(file, kReverse, nullptr, 0, nullptr, 0, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    CloseHandle(file);
}

TEST_F(StreamDevices, PlainFilesAreWrittenAndReadInOrder) {
    HANDLE file = Open(u"\\Notes.txt", GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "first ", 6, &done, nullptr));
    ASSERT_TRUE(WriteFile(file, "second", 6, &done, nullptr));
    char buffer[16] = {};
    EXPECT_FALSE(::ReadFile(file, buffer, sizeof buffer, &done, nullptr));  // opened to write only
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(file);
    EXPECT_EQ(ReadFile("Notes.txt"), "first second");

    file = Open(u"\\NOTES.TXT", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The first read takes 5 of the 12 bytes and the next goes on from there with the other 7,
    // space included.
    ASSERT_TRUE(::ReadFile(file, buffer, 5, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "first");
    ASSERT_TRUE(::ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), " second");
    // Reading at the end still succeeds; only the zero count tells it.
    ASSERT_TRUE(::ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(done, 0u);  // the end of the file
    CloseHandle(file);

    file = Open(u"\\Notes.txt", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The open has succeeded: here the last error is a notice that a file was there and has been
    // emptied, not a failure.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(file);
    EXPECT_EQ(ReadFile("Notes.txt"), "");
}

TEST_F(StreamDevices, PlainFilesRefuseWhatTheirDispositionForbids) {
    MakeFile("there.txt", "x");
    MakeFolder("Folder");
    // A blocking open of a FIFO for reading waits until a writer comes, and none does here, so a
    // missing check would hang the test.
    ASSERT_EQ(mkfifo(Host("pipe").c_str(), 0600), 0);
    struct Case {
        const char16_t* path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    // A missing file and a missing folder give different codes. Truncating needs write access, so
    // GENERIC_READ is refused, and 0 is not a disposition at all.
    const Case cases[] = {
        {u"\\there.txt", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
        {u"\\missing.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {u"\\missing.txt", GENERIC_WRITE, TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND},
        {u"\\No Folder\\new.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"\\there.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\Folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\pipe", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},  // never waits on it
        {u"\\..\\device.ini", GENERIC_READ, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {u"\\there.txt", GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(Open(c.path, c.access, c.disposition), INVALID_HANDLE_VALUE)
            << static_cast<int>(c.disposition);
        EXPECT_EQ(GetLastError(), c.error) << static_cast<int>(c.disposition);
    }
    // A refused open must leave the file as it was, above all where the disposition would have
    // emptied it.
    EXPECT_EQ(ReadFile("there.txt"), "x");
}

}  // namespace
