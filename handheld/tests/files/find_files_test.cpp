// Folder listing: patterns, attributes, names as on disk, and the errors that tell an empty
// folder from a missing one.
#include <ce/files.h>
#include <ce/wstring.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "temp_device.h"

namespace {

// Lays a small folder tree into a temporary device and checks what a search with FindFirstFileW,
// FindNextFileW and FindClose gives over it. SetUp builds the base device first, since the files
// go into it. List runs one whole search and returns its names, leaving the error of the opening
// call in lastError, so that the table tests can compare names or failure codes. The tests that
// look at attributes, delete during a walk or pass bad handles make the calls themselves.
class FindFiles : public TempDevice {
  protected:
    void SetUp() override {
        TempDevice::SetUp();
        MakeFile("App/Items/1.gif", "12345");
        MakeFile("App/Items/2.GIF");
        MakeFile("App/Items/tvf.jpg");
        MakeFile("App/Items/noext");
        MakeFolder("App/Items/Sub");
        MakeFolder("App/Empty");
    }

    // The names a search returns, in order; empty when it fails (error in lastError).
    std::vector<std::u16string> List(const std::u16string& pattern) {
        std::vector<std::u16string> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(pattern.c_str(), &data);
        // Read straight after the call, before anything else can set the last error. It is stored
        // on success too, so it has a meaning only when the returned list is empty.
        lastError = GetLastError();
        if (find == INVALID_HANDLE_VALUE) return names;
        do {
            names.push_back(data.cFileName);
        } while (FindNextFileW(find, &data));
        // FindNextFileW returns false for the normal end and for a broken walk alike; only the
        // error tells them apart.
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(find));
        return names;
    }

    DWORD lastError = 0;
};

using Names = std::vector<std::u16string>;

TEST_F(FindFiles, PatternsSelectEntries) {
    struct Case {
        std::u16string pattern;
        Names names;
    };
    // The lists are compared in order, so names must come sorted without regard to case: Sub
    // stands between noext and tvf.jpg, where plain character order would put it before noext.
    const Case cases[] = {
        {u"\\App\\Items\\*", {u"1.gif", u"2.GIF", u"noext", u"Sub", u"tvf.jpg"}},
        {u"\\App\\Items\\*.*", {u"1.gif", u"2.GIF", u"noext", u"Sub", u"tvf.jpg"}},
        {u"\\app\\items\\*.gif", {u"1.gif", u"2.GIF"}},
        {u"\\App\\Items\\?.gif", {u"1.gif", u"2.GIF"}},
        {u"\\App\\Items\\t*", {u"tvf.jpg"}},
        {u"\\App\\Items\\TVF.JPG", {u"tvf.jpg"}},
        {u"\\App\\Items\\sub", {u"Sub"}},
        {u"/App//Items/*.jpg", {u"tvf.jpg"}},
        {u"\\*.*", {u"App"}},
        {u"*", {u"App"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(List(c.pattern), c.names) << ce::ToUtf8(c.pattern);
    }
}

TEST_F(FindFiles, ReportsAttributesSizesAndTimes) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"\\App\\Items\\1.gif", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // Written just now: after the year 2020 in 100 ns units since 1601 (0x01D5C000_00000000).
    EXPECT_GT(data.ftLastWriteTime.dwHighDateTime, 0x01D5C000u);
    FindClose(find);

    find = FindFirstFileW(u"\\App\\Items\\Sub", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    FindClose(find);

    // Taking the write permission away on the host must show as READONLY alone, without NORMAL
    // beside it.
    std::filesystem::permissions(Host("App/Items/tvf.jpg"), std::filesystem::perms::owner_read);
    find = FindFirstFileW(u"\\App\\Items\\tvf.jpg", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_READONLY));
    FindClose(find);
}

TEST_F(FindFiles, FailuresTellEmptyMissingAndUnmatchedApart) {
    struct Case {
        std::u16string pattern;
        DWORD error;
    };
    // An empty folder gives ERROR_NO_MORE_FILES only for the patterns that match everything; a
    // single name looked for in it gives ERROR_FILE_NOT_FOUND. A file used as a folder counts as a
    // missing path.
    const Case cases[] = {
        {u"\\App\\Empty\\*.*", ERROR_NO_MORE_FILES},
        {u"\\App\\Empty\\*", ERROR_NO_MORE_FILES},
        {u"\\App\\Missing\\*.*", ERROR_PATH_NOT_FOUND},
        {u"\\App\\Items\\1.gif\\*", ERROR_PATH_NOT_FOUND},
        {u"\\App\\Items\\*.exe", ERROR_FILE_NOT_FOUND},
        {u"\\App\\Items\\none.txt", ERROR_FILE_NOT_FOUND},
        {u"\\App\\Empty\\none.txt", ERROR_FILE_NOT_FOUND},
        {u"\\App\\*\\1.gif", ERROR_INVALID_NAME},
        {u"\\..\\*", ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        // List has to run first, as it fills lastError for the next check.
        EXPECT_TRUE(List(c.pattern).empty()) << ce::ToUtf8(c.pattern);
        EXPECT_EQ(lastError, c.error) << ce::ToUtf8(c.pattern);
    }
}

TEST_F(FindFiles, ListingSurvivesDeletingWhileWalking) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"\\App\\Items\\*.*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int deleted = 0;
    do {
        // In a do-while loop continue goes to the condition, so the search still moves on past
        // Sub.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::u16string path = std::u16string(u"\\App\\Items\\") + data.cFileName;
        EXPECT_TRUE(DeleteFileW(path.c_str())) << ce::ToUtf8(path);
        ++deleted;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // The files 1.gif, 2.GIF, noext and tvf.jpg; an entry skipped because its neighbour was
    // deleted would lower the count.
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(List(u"\\App\\Items\\*"), Names{u"Sub"});
}

TEST_F(FindFiles, LinksLeavingTheDeviceAreNotListed) {
    std::filesystem::create_symlink("/etc", Host("App/Empty/etc"));
    // This target lies inside fs/, so the link stays listed although it is an absolute host path
    // like the one above.
    std::filesystem::create_symlink(Host("App/Items"), Host("App/Empty/items"));
    EXPECT_EQ(List(u"\\App\\Empty\\*"), Names{u"items"});
}

TEST_F(FindFiles, BadHandlesAreRefused) {
    WIN32_FIND_DATAW data;
    int notAHandle = 0;
    EXPECT_FALSE(FindNextFileW(&notAHandle, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    HANDLE find = FindFirstFileW(u"\\App\\*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindClose(find));  // closed twice
}

}  // namespace
