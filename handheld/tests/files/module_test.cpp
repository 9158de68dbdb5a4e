// Libraries of the device: loading by device path, exports by name and ordinal, module
// handles and module file names.
#include <ce/files.h>
#include <ce/module.h>
#include <ce/wstring.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "temp_device.h"

namespace {

// A real shared library of the host to lay into the device as a ".dll".
std::string HostMathLibrary() {
    void* cosine = dlsym(RTLD_DEFAULT, "cos");
    Dl_info info{};
    if (cosine == nullptr || dladdr(cosine, &info) == 0) return {};
    return info.dli_fname;
}

class Modules : public TempDevice {
  protected:
    void SetUp() override {
        TempDevice::SetUp();
        std::string library = HostMathLibrary();
        ASSERT_FALSE(library.empty());
        MakeFolder("Program Files/Sonvane");
        MakeFolder("Windows");
        std::filesystem::copy_file(library, Host("Program Files/Sonvane/MathLib.dll"));
        std::filesystem::copy_file(library, Host("Windows/shared.dll"));
        MakeFile("Program Files/Sonvane/broken.dll", "not a library");
        ce::SetModulePath(u"\\Program Files\\Sonvane\\main.exe");
    }
};

TEST_F(Modules, LoadsLibrariesAndFindsExports) {
    HMODULE math = LoadLibraryW(u"\\program files\\sonvane\\mathlib.dll");
    ASSERT_NE(math, nullptr);
    EXPECT_EQ(LoadLibraryW(u"\\Program Files\\Sonvane\\MathLib.dll"), math);  // same library
    EXPECT_NE(math, GetModuleHandleW(nullptr));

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
    EXPECT_EQ(length, wcslen(name));
    EXPECT_EQ(GetModuleHandleW(u"MATHLIB.DLL"), math);

    EXPECT_TRUE(FreeLibrary(math));
    EXPECT_TRUE(FreeLibrary(math));
    EXPECT_FALSE(FreeLibrary(math));  // both references are gone
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetProcAddressW(math, u"cos"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(Modules, BareNamesAreFoundBesideTheProgramThenInWindows) {
    HMODULE beside = LoadLibraryW(u"mathlib.dll");
    ASSERT_NE(beside, nullptr);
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
    EXPECT_EQ(GetModuleFileNameW(nullptr, name, MAX_PATH), 31u);
    EXPECT_EQ(std::u16string(name), u"\\Program Files\\Sonvane\\main.exe");
    EXPECT_EQ(GetModuleFileNameW(program, name, MAX_PATH), 31u);

    WCHAR small[8];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 8), 8u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(small), u"\\Progra");
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 0), 0u);

    int notAModule = 0;
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(&notAModule), name, MAX_PATH), 0u);
}

}  // namespace
