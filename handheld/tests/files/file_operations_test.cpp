// Creating, moving, copying and deleting files and folders, attributes, and stdio streams on
// device paths.
#include <ce/files.h>
#include <ce/wstring.h>
#include <gtest/gtest.h>

#include <ce/shell.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "temp_device.h"

namespace {

// Calls the device's file functions with backslash paths and checks the outcome from the host side
// through the TempDevice helpers, which take host-style paths inside the device's folder. Device
// paths ignore case, while the helpers see a name exactly as stored, so together they show which
// entry a call really touched. Most refusals are checked twice: by the error code, read before
// another device call can replace it, and by the files being unchanged.
class FileOperations : public TempDevice {};

TEST_F(FileOperations, StreamsReadAndWriteDeviceFiles) {
    FILE* f = _wfopen(u"\\Settings.dat", u"wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fwrite("abcdef", 1, 6, f), 6u);
    std::fclose(f);
    EXPECT_EQ(ReadFile("Settings.dat"), "abcdef");

    // Another spelling of the same name must open the file written above.
    f = _wfopen(u"\\SETTINGS.DAT", u"rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, 2, SEEK_SET), 0);
    char buffer[8] = {};
    // Eight bytes are asked for, but only four remain after offset 2 of six. The zeroed buffer
    // ends the text for the comparison below.
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 4u);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_EQ(std::ftell(f), 6);
    std::fclose(f);

    // Appending under a third spelling must extend the existing file, not create a second one
    // beside it.
    f = _wfopen(u"\\settings.dat", u"at");
    ASSERT_NE(f, nullptr);
    std::fputs("gh", f);
    std::fclose(f);
    EXPECT_EQ(ReadFile("Settings.dat"), "abcdefgh");
}

// A FIFO or a socket standing where a data file should be is refused at once with
// ERROR_ACCESS_DENIED by every call that would open it, never waited on.
TEST_F(FileOperations, PathsThatAreNotFilesOrFoldersAreRefused) {
    ASSERT_EQ(mkfifo(Host("config.dat").c_str(), 0666), 0);
    int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = Host("shell.dat");
    // The path must be shorter than sun_path: copy adds no terminator, so the zeroed structure has
    // to supply it.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding is enough to create the socket's entry in the folder; nothing needs to listen on it.
    ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    MakeFile("picture.gif", "GIF89a");
    // Closes a stream that was opened against expectation, so a failing case does not leak it into
    // the next ones.
    auto opened = [](FILE* f) {
        if (f != nullptr) std::fclose(f);
        return f != nullptr;
    };
    // The same FIFO is tried through streams, copies, a move and the picture loader. The loader
    // differs from the rest in reporting ERROR_FILE_NOT_FOUND.
    const struct {
        const char* what;
        std::function<bool()> call;  // true when the call succeeded
        DWORD error;
    } cases[] = {
        {"read", [&] { return opened(_wfopen(u"\\config.dat", u"rb")); }, ERROR_ACCESS_DENIED},
        {"write", [&] { return opened(_wfopen(u"\\config.dat", u"wb")); }, ERROR_ACCESS_DENIED},
        {"append", [&] { return opened(_wfopen(u"\\config.dat", u"a")); }, ERROR_ACCESS_DENIED},
        {"update", [&] { return opened(_wfopen(u"\\config.dat", u"r+b")); }, ERROR_ACCESS_DENIED},
        {"a socket", [&] { return opened(_wfopen(u"\\shell.dat", u"rb")); }, ERROR_ACCESS_DENIED},
        {"copy from", [] { return CopyFileW(u"\\config.dat", u"\\copy.dat", FALSE) != FALSE; },
         ERROR_ACCESS_DENIED},
        {"copy onto", [] { return CopyFileW(u"\\picture.gif", u"\\config.dat", FALSE) != FALSE; },
         ERROR_ACCESS_DENIED},
        {"move with write-through",
         [] {
             return MoveFileExW(u"\\config.dat", u"\\moved.dat", MOVEFILE_WRITE_THROUGH) != FALSE;
         },
         ERROR_ACCESS_DENIED},
        {"picture", [] { return SHLoadImageFile(u"\\config.dat") != nullptr; },
         ERROR_FILE_NOT_FOUND},
    };
    // A call that waited on the FIFO would never return: the alarm then ends the test program
    // instead of letting it hang.
    alarm(10);
    // Held open both ways by the test, the FIFO has a peer for every open, so an open that did
    // not look at what it opened would succeed rather than wait.
    int peer = open(Host("config.dat").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(peer, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, the error left by the previous case could pass for this one's.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), c.error);
    }
    // From here the FIFO has neither reader nor writer, which is the state in which an ordinary
    // blocking open would wait.
    close(peer);
    // The refused copy and move must not leave a target behind, and the picture used as a copy
    // source must be intact.
    EXPECT_FALSE(Exists("copy.dat"));
    EXPECT_FALSE(Exists("moved.dat"));
    EXPECT_EQ(ReadFile("picture.gif"), "GIF89a");

    // Without a peer the opens return at once too.
    EXPECT_EQ(_wfopen(u"\\config.dat", u"rb"), nullptr);
    EXPECT_EQ(_wfopen(u"\\config.dat", u"wb"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Cancels the pending alarm, which would otherwise end the test program during a later test.
    alarm(0);
    close(socketFd);
}

TEST_F(FileOperations, StreamsRefuseBadPathsAndModes) {
    // Gives the table a path that exists but is a folder, which a stream must refuse with
    // ERROR_ACCESS_DENIED.
    MakeFolder("Folder");
    struct Case {
        const char16_t* path;
        const char16_t* mode;
        DWORD error;
        int err;
    };
    // Each row gives both error channels, as _wfopen sets the last error and errno. The last error
    // is finer: a missing file and a missing parent folder differ there but are both ENOENT in
    // errno. A path that climbs above the device's root is denied, not reported as missing.
    const Case cases[] = {
        {u"\\..\\device.ini", u"r", ERROR_ACCESS_DENIED, EACCES},
        {u"\\missing.txt", u"r", ERROR_FILE_NOT_FOUND, ENOENT},
        {u"\\No\\Such\\Folder.txt", u"w", ERROR_PATH_NOT_FOUND, ENOENT},
        {u"\\Folder", u"r", ERROR_ACCESS_DENIED, EACCES},
        {u"\\x.txt", u"q", ERROR_INVALID_PARAMETER, EINVAL},
        {u"\\x.txt", u"rw", ERROR_INVALID_PARAMETER, EINVAL},
        {u"\\x.txt", u"", ERROR_INVALID_PARAMETER, EINVAL},
        {nullptr, u"r", ERROR_INVALID_PARAMETER, EINVAL},
        {u"\\x.txt", nullptr, ERROR_INVALID_PARAMETER, EINVAL},
    };
    for (const Case& c : cases) {
        // Library calls do not clear errno on success, so an old value has to be removed before
        // each case.
        errno = 0;
        EXPECT_EQ(_wfopen(c.path, c.mode), nullptr);
        // The path is null in one row and must not be converted for the message.
        EXPECT_EQ(GetLastError(), c.error) << (c.path ? ce::ToUtf8(c.path) : "null");
        EXPECT_EQ(errno, c.err);
    }
    // A bad mode has to be refused before a file is created.
    EXPECT_FALSE(Exists("x.txt"));
}

TEST_F(FileOperations, MoveFileRefusesAnExistingTarget) {
    MakeFolder("App/Items_vga");
    MakeFile("App/Items_vga/1.gif", "vga");
    MakeFolder("App/Items");
    MakeFile("App/other.txt", "other");

    EXPECT_FALSE(MoveFileW(u"\\App\\Items_vga", u"\\App\\Items"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // The target is found whatever its case, so ITEMS collides with the existing Items.
    EXPECT_FALSE(MoveFileW(u"\\App\\Items_vga", u"\\app\\ITEMS"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(MoveFileW(u"\\App\\Items_vga\\1.gif", u"\\App\\other.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ReadFile("App/other.txt"), "other");
    EXPECT_EQ(ReadFile("App/Items_vga/1.gif"), "vga");

    // With the empty target folder gone, the same move succeeds, takes the folder's contents along
    // and finds its source by another spelling.
    std::filesystem::remove(Host("App/Items"));
    ASSERT_TRUE(MoveFileW(u"\\App\\items_VGA", u"\\App\\Items"));
    EXPECT_EQ(ReadFile("App/Items/1.gif"), "vga");
    EXPECT_FALSE(Exists("App/Items_vga"));

    EXPECT_FALSE(MoveFileW(u"\\App\\Items_qvga", u"\\App\\Items2"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileOperations, MoveFileCanChangeOnlyTheCaseOfAName) {
    MakeFile("readme.txt", "r");
    // The target name matches an existing file, but that file is the source itself, so the move
    // must not fail with ERROR_ALREADY_EXISTS.
    ASSERT_TRUE(MoveFileW(u"\\readme.txt", u"\\README.TXT"));
    EXPECT_TRUE(Exists("README.TXT"));
    EXPECT_FALSE(Exists("readme.txt"));
}

TEST_F(FileOperations, MoveFileExReplacesFilesButNotFolders) {
    MakeFile("config.tmp", "new settings");
    MakeFile("config.dat", "old");
    // Replaces the settings in one call from a finished temporary file; afterwards the old name
    // must be gone.
    ASSERT_TRUE(MoveFileExW(u"\\config.tmp", u"\\config.dat",
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(ReadFile("config.dat"), "new settings");
    EXPECT_FALSE(Exists("config.tmp"));

    MakeFile("a.tmp", "a");
    // Without MOVEFILE_REPLACE_EXISTING an existing target is refused, as with MoveFileW.
    EXPECT_FALSE(MoveFileExW(u"\\a.tmp", u"\\config.dat", 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));

    MakeFolder("Folder");
    // The replace flag covers files; a folder as target is refused with a different error.
    EXPECT_FALSE(MoveFileExW(u"\\a.tmp", u"\\Folder", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(MoveFileExW(u"\\a.tmp", u"\\b.tmp", 0x100));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(MoveFileExW(u"\\a.tmp", u"\\..\\escaped", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // After four refused moves the source must still be there with its content.
    EXPECT_EQ(ReadFile("a.tmp"), "a");
}

TEST_F(FileOperations, CreateDeleteAndRemove) {
    ASSERT_TRUE(CreateDirectoryW(u"\\New Folder", nullptr));
    // The comparison is exact: a plain folder has this one attribute and no others.
    EXPECT_EQ(GetFileAttributesW(u"\\new folder"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(CreateDirectoryW(u"\\NEW FOLDER", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // Just the last folder of a path is created, so a missing parent is an error.
    EXPECT_FALSE(CreateDirectoryW(u"\\No\\Parent", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    // The file is needed for the next steps: it makes the folder non-empty and serves as the wrong
    // kind of target for RemoveDirectoryW.
    MakeFile("New Folder/file.txt");
    EXPECT_EQ(GetFileAttributesW(u"\\New Folder\\FILE.TXT"), DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(RemoveDirectoryW(u"\\New Folder"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    // The two mix-ups have different errors: deleting a folder as a file is ERROR_ACCESS_DENIED,
    // removing a file as a folder is ERROR_DIRECTORY.
    EXPECT_FALSE(DeleteFileW(u"\\New Folder"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(RemoveDirectoryW(u"\\New Folder\\file.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
    EXPECT_TRUE(DeleteFileW(u"\\New Folder\\file.txt"));
    EXPECT_FALSE(DeleteFileW(u"\\New Folder\\file.txt"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // Works now because the file was deleted first.
    EXPECT_TRUE(RemoveDirectoryW(u"\\new folder"));
    EXPECT_EQ(GetFileAttributesW(u"\\New Folder"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // The folder itself is gone by now, so the error names the path; the query above, where just
    // the last name was missing, gave ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(GetFileAttributesW(u"\\New Folder\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    // The device's root can never be removed, and the host folder behind it must survive the
    // attempt.
    EXPECT_FALSE(RemoveDirectoryW(u"\\"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(std::filesystem::exists(Fs()));
}

TEST_F(FileOperations, CopyFileKeepsTheSourceSafe) {
    // Large enough that a copy which stopped after a first small block would be noticed.
    MakeFile("a.txt", std::string(200000, 'a'));
    MakeFile("b.txt", "b");
    // TRUE forbids overwriting, and B.TXT counts as the existing b.txt.
    EXPECT_FALSE(CopyFileW(u"\\a.txt", u"\\B.TXT", TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadFile("b.txt"), "b");
    ASSERT_TRUE(CopyFileW(u"\\a.txt", u"\\b.txt", FALSE));
    EXPECT_EQ(ReadFile("b.txt"), std::string(200000, 'a'));
    // TRUE does no harm when the target is new.
    ASSERT_TRUE(CopyFileW(u"\\A.TXT", u"\\c.txt", TRUE));
    EXPECT_EQ(ReadFile("c.txt").size(), 200000u);

    // Copying a file onto itself must not truncate it.
    EXPECT_FALSE(CopyFileW(u"\\a.txt", u"\\A.txt", FALSE));
    EXPECT_EQ(ReadFile("a.txt").size(), 200000u);
    // A missing source must be noticed before the target is created, or an empty d.txt would
    // remain.
    EXPECT_FALSE(CopyFileW(u"\\missing", u"\\d.txt", FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(Exists("d.txt"));
}

}  // namespace
