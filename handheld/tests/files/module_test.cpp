// Libraries of the device: loading by device path, exports by name and ordinal, module
// handles and module file names, and the calls of a library's entry point.
#include <ce/files.h>
#include <ce/module.h>
#include <ce/threads.h>
#include <ce/wstring.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "temp_device.h"

namespace {

// A real shared library of the host to lay into the device as a ".dll".
std::string HostMathLibrary() {
    // dladdr turns the address of cos into the file it was loaded from, so no library path, which
    // differs between hosts, is written down here. An empty result means the lookup failed, and
    // SetUp stops on it.
    void* cosine = dlsym(RTLD_DEFAULT, "cos");
    Dl_info info{};
    if (cosine == nullptr || dladdr(cosine, &info) == 0) return {};
    return info.dli_fname;
}

// The same host library is laid in under two names, one beside the program and one in Windows, so
// that the name found tells the folder searched. The file broken.dll exists but holds plain text,
// which keeps a bad format apart from a missing file.
class Modules : public TempDevice {
  protected:
    void SetUp() override {
        TempDevice::SetUp();
        std::string library = HostMathLibrary();
        // A fatal failure leaves SetUp at once, and GoogleTest then skips the test body.
        ASSERT_FALSE(library.empty());
        MakeFolder("Program Files/Sonvane");
        MakeFolder("Windows");
        std::filesystem::copy_file(library, Host("Program Files/Sonvane/MathLib.dll"));
        std::filesystem::copy_file(library, Host("Windows/shared.dll"));
        MakeFile("Program Files/Sonvane/broken.dll", "not a library");
        // No main.exe is created: the path alone gives the folder that counts as beside the
        // program, and the name reported for the null module.
        ce::SetModulePath(u"\\Program Files\\Sonvane\\main.exe");
    }
};

TEST_F(Modules, LoadsLibrariesAndFindsExports) {
    HMODULE math = LoadLibraryW(u"\\program files\\sonvane\\mathlib.dll");
    ASSERT_NE(math, nullptr);
    // Although the handle is the same, this load takes a second reference, which is why two
    // FreeLibrary calls succeed below and the third fails.
    EXPECT_EQ(LoadLibraryW(u"\\Program Files\\Sonvane\\MathLib.dll"), math);  // same library
    EXPECT_NE(math, GetModuleHandleW(nullptr));

    // The cast has to match the C signature of cos, as the compiler cannot check it; the call
    // below shows that the address really is the function.
    auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddressW(math, u"cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(GetProcAddressW(math, u"NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    // Ordinal 240 is the symbol ce_ordinal_240, which this library does not have.
    EXPECT_EQ(GetProcAddressW(math, MAKEINTRESOURCE(240)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));

    WCHAR name[MAX_PATH];
    DWORD length = GetModuleFileNameW(math, name, MAX_PATH);
    EXPECT_EQ(std::u16string(name), u"\\Program Files\\Sonvane\\MathLib.dll");  // case on disk
    // The returned length leaves out the terminating zero.
    EXPECT_EQ(length, wcslen(name));
    EXPECT_EQ(GetModuleHandleW(u"MATHLIB.DLL"), math);

    EXPECT_TRUE(FreeLibrary(math));
    EXPECT_TRUE(FreeLibrary(math));
    EXPECT_FALSE(FreeLibrary(math));  // both references are gone
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // After the last free the handle itself is refused, so the error is no longer
    // ERROR_PROC_NOT_FOUND as for the unknown names above.
    EXPECT_EQ(GetProcAddressW(math, u"cos"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(Modules, BareNamesAreFoundBesideTheProgramThenInWindows) {
    HMODULE beside = LoadLibraryW(u"mathlib.dll");
    ASSERT_NE(beside, nullptr);
    // This name lies only in Windows, so a search that stopped beside the program would fail here.
    HMODULE windows = LoadLibraryW(u"shared.dll");
    ASSERT_NE(windows, nullptr);
    WCHAR name[MAX_PATH];
    GetModuleFileNameW(windows, name, MAX_PATH);
    EXPECT_EQ(std::u16string(name), u"\\Windows\\shared.dll");
    FreeLibrary(beside);
    FreeLibrary(windows);
}

TEST_F(Modules, LoadFailuresAreReported) {
    struct Case {
        const char16_t* path;
        DWORD error;
    };
    // A path that climbs out of the device is reported like a missing library, while an empty or
    // null name is refused as a parameter.
    const Case cases[] = {
        {u"\\Program Files\\Sonvane\\missing.dll", ERROR_MOD_NOT_FOUND},
        {u"\\Program Files\\Sonvane\\broken.dll", ERROR_BAD_EXE_FORMAT},
        {u"\\..\\outside.dll", ERROR_MOD_NOT_FOUND},
        {u"", ERROR_INVALID_PARAMETER},
        {nullptr, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadLibraryW(c.path), nullptr);
        EXPECT_EQ(GetLastError(), c.error) << (c.path ? ce::ToUtf8(c.path) : "null");
    }
}

TEST_F(Modules, ProgramFileNameIsCutToTheBuffer) {
    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), program);

    WCHAR name[MAX_PATH];
    // The count is 14 for "\Program Files", 8 for "\Sonvane" and 9 for "\main.exe", 31 in all
    // without the terminating zero.
    EXPECT_EQ(GetModuleFileNameW(nullptr, name, MAX_PATH), 31u);
    EXPECT_EQ(std::u16string(name), u"\\Program Files\\Sonvane\\main.exe");
    EXPECT_EQ(GetModuleFileNameW(program, name, MAX_PATH), 31u);

    WCHAR small[8];
    // Eight units hold the seven characters "\Progra" and the terminating zero. The result is then
    // the buffer size, not the count of characters, and the error marks the name as cut.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 8), 8u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(small), u"\\Progra");
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 0), 0u);

    int notAModule = 0;
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(&notAModule), name, MAX_PATH), 0u);
}

// The entry point's calls as the library recorded them: the reasons, in order, each checked to
// have come with the module handle LoadLibraryW gave.
std::vector<int> EntryCalls(const std::string& record, HMODULE module) {
    std::vector<int> reasons;
    std::istringstream lines(record);
    unsigned reason = 0;
    std::string handle;
    char expected[32];
    // Printed with the same %p as in the library's DllMain, so equal handles give equal text.
    std::snprintf(expected, sizeof expected, "%p", static_cast<void*>(module));
    // Ends when no further pair can be read; an empty record gives no reasons.
    while (lines >> reason >> handle) {
        EXPECT_EQ(handle, expected);
        reasons.push_back(static_cast<int>(reason));
    }
    return reasons;
}

// Adds two libraries with a DllMain to the fixture, one that accepts the attach and one that
// refuses it. ENTRY_LIBRARY and ENTRY_REFUSING_LIBRARY are their host paths, which the build has
// to supply.
class EntryPoints : public Modules {
  protected:
    void SetUp() override {
        Modules::SetUp();
        std::filesystem::copy_file(ENTRY_LIBRARY, Host("Program Files/Sonvane/entry.dll"));
        std::filesystem::copy_file(ENTRY_REFUSING_LIBRARY, Host("Program Files/Sonvane/no.dll"));
    }
};

// Ends at once, since only the start and the end of the thread matter: they bring the thread
// attach and detach calls.
DWORD WINAPI DoNothing(LPVOID) {
    return 0;
}

TEST_F(EntryPoints, AttachOnFirstLoadThreadsWhileLoadedDetachOnLastFree) {
    HMODULE entry = LoadLibraryW(u"\\Program Files\\Sonvane\\entry.dll");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(LoadLibraryW(u"entry.dll"), entry);  // a second reference, no second attach

    HANDLE thread = CreateThread(nullptr, 0, DoNothing, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The wait must come before the record is read, or the thread's detach might not be in it yet.
    // The limit of five seconds turns a hanging thread into a failure.
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);

    // Gives back one of two references, so no process detach may be recorded yet.
    EXPECT_TRUE(FreeLibrary(entry));
    EXPECT_EQ(EntryCalls(ReadFile("entry_calls.txt"), entry),
              (std::vector<int>{DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH}));
    EXPECT_TRUE(FreeLibrary(entry));
    // The library is unloaded by now; entry serves merely as a value to compare with the printed
    // handles.
    EXPECT_EQ(EntryCalls(ReadFile("entry_calls.txt"), entry),
              (std::vector<int>{DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH,
                                DLL_PROCESS_DETACH}));

    // Unloaded, a new thread reaches no library; loading it again attaches it again.
    thread = CreateThread(nullptr, 0, DoNothing, nullptr, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    // The library appends to its record, so without this the four earlier calls would stand before
    // the new attach.
    std::filesystem::remove(Host("entry_calls.txt"));
    HMODULE again = LoadLibraryW(u"entry.dll");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(EntryCalls(ReadFile("entry_calls.txt"), again),
              (std::vector<int>{DLL_PROCESS_ATTACH}));
    EXPECT_TRUE(FreeLibrary(again));
}

TEST_F(EntryPoints, RefusedAttachFailsTheLoadWithoutDetach) {
    EXPECT_EQ(LoadLibraryW(u"no.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DLL_INIT_FAILED));
    // One call, the attach (its handle is no longer anyone's to compare with).
    std::istringstream record(ReadFile("entry_calls.txt"));
    std::vector<unsigned> reasons;
    // Takes the reason and skips the rest of its line, as the next extraction would otherwise read
    // into the handle.
    for (unsigned reason = 0; record >> reason;) {
        reasons.push_back(reason);
        record.ignore(64, '\n');
    }
    EXPECT_EQ(reasons, std::vector<unsigned>{DLL_PROCESS_ATTACH});
    EXPECT_EQ(GetModuleHandleW(u"no.dll"), nullptr);
}

TEST_F(EntryPoints, LibrariesWithoutEntryPointLoadAsBefore) {
    // The math library depends on others; none of their entry points counts as its own.
    HMODULE math = LoadLibraryW(u"mathlib.dll");
    ASSERT_NE(math, nullptr);
    EXPECT_TRUE(FreeLibrary(math));
    EXPECT_FALSE(Exists("entry_calls.txt"));
}

}  // namespace
