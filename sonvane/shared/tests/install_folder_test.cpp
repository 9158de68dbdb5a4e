// Finding the install folder and joining paths to it and to the program's folder.
#include "install_folder.h"
#include "registry_values.h"
#include "temp_device.h"

#include <ce/registry.h>

namespace {

// Writes install paths to the device registry and checks the paths built from them. The install
// folder is read from the registry on first need and then kept in the holder, so each test gets a
// fresh holder and must write the value before the request that should see it. Module paths do not
// depend on that value; they start from the folder of the program.
class InstallFolderTest : public TempDevice {
  protected:
    void SetUp() override {
        TempDevice::SetUp();
        ce::SetModulePath(u"\\Program Files\\Sonvane\\SVMonitor.exe");
        // This fills moduleFolder from the module path, so the module path has to be set first.
        InitInstallFolder(&holder_);
    }
    // The size counts the terminating zero: \App takes 5 characters, or 10 bytes. A failed
    // assertion here leaves only this helper, and the test goes on.
    void SetInstallPath(const std::u16string& path) {
        ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"InstallPath", REG_SZ,
                                  path.c_str(),
                                  static_cast<DWORD>((path.size() + 1) * sizeof(char16_t))));
    }
    std::u16string Path(const char16_t* folder, const char16_t* name) {
        return MakeInstallPath(&holder_, SONVANE_REGISTRY_KEY, folder, name);
    }

    InstallFolder holder_;
};

TEST_F(InstallFolderTest, JoinsTheInstallFolderFolderAndName) {
    SetInstallPath(u"\\Program Files\\App");
    const struct {
        const char16_t* folder;
        const char16_t* name;
        std::u16string expected;
    } cases[] = {
        {u"", u"config.dat", u"\\Program Files\\App\\config.dat"},
        {u"Items", u"tvf.jpg", u"\\Program Files\\App\\Items\\tvf.jpg"},
        {u"help", u"help.html", u"\\Program Files\\App\\help\\help.html"},
        {u"", u"", u"\\Program Files\\App\\"},
        {nullptr, nullptr, u"\\Program Files\\App\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ce::ToUtf8(c.expected));
        EXPECT_EQ(Path(c.folder, c.name), c.expected);
    }
}

TEST_F(InstallFolderTest, WithoutInstallPathOnlyFolderPathsRemainInTheRoot) {
    EXPECT_EQ(Path(u"", u"config.dat"), u"");
    EXPECT_EQ(Path(u"Items", u"tvf.jpg"), u"\\Items\\tvf.jpg");
}

TEST_F(InstallFolderTest, TheProductKeyExistsAfterTheFirstRequest) {
    HKEY key = nullptr;
    ASSERT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, 0, KEY_READ, &key),
              ERROR_SUCCESS);
    // The request creates the missing key as a side effect; its result does not matter here.
    Path(u"", u"config.dat");
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// An empty folder is asked for again; once read it is kept for the life of the process.
TEST_F(InstallFolderTest, TheFolderIsReadUntilFoundThenKept) {
    EXPECT_EQ(Path(u"", u"a"), u"");
    SetInstallPath(u"\\First");
    EXPECT_EQ(Path(u"", u"a"), u"\\First\\a");
    SetInstallPath(u"\\Second");
    EXPECT_EQ(Path(u"", u"a"), u"\\First\\a");
}

TEST_F(InstallFolderTest, OnlyATextValueIsTakenAndAlwaysEndsInsideTheBuffer) {
    DWORD number = 0x005C005C;
    ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"InstallPath", REG_DWORD,
                              &number, sizeof(number)));
    EXPECT_EQ(Path(u"", u"a"), u"");

    // 260 characters and no terminating zero: cut to 259.
    std::u16string full(260, u'F');
    // 520 bytes are the 260 characters alone; SetInstallPath would add a terminating zero. The
    // same holder can still take this value because the refused number left its folder empty.
    ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, SONVANE_REGISTRY_KEY, u"InstallPath", REG_SZ,
                              full.data(), 520));
    EXPECT_EQ(Path(u"", u""), std::u16string(259, u'F'));
    // The first holder has kept its folder by now, so a new one is needed to read the next value,
    // whose 602 bytes are too long and give nothing instead of a cut text.
    InstallFolder other;
    InitInstallFolder(&other);
    std::u16string tooLong(300, u'G');
    SetInstallPath(tooLong);
    EXPECT_EQ(std::u16string(MakeInstallPath(&other, SONVANE_REGISTRY_KEY, u"", u"a")), u"");
}

TEST_F(InstallFolderTest, LongPathsAreCutAt259Characters) {
    std::u16string folder = u"\\" + std::u16string(250, u'p');
    SetInstallPath(folder);
    // 251 characters of folder and 18 of \Items\picture.gif make 269, so the last 10 are lost and
    // the path ends in \Items\p.
    std::u16string path = Path(u"Items", u"picture.gif");
    EXPECT_EQ(path.size(), 259u);
    EXPECT_EQ(path, (folder + u"\\Items\\picture.gif").substr(0, 259));
    EXPECT_EQ(Path(u"", std::u16string(400, u'n').c_str()).size(), 259u);
}

TEST_F(InstallFolderTest, ModulePathsAreRelativeToTheProgramFolder) {
    SetInstallPath(u"\\Elsewhere");
    EXPECT_EQ(std::u16string(holder_.moduleFolder), u"\\Program Files\\Sonvane\\");
    // The separator after the folder argument is added even when that is empty, so it doubles the
    // backslash that ends moduleFolder.
    EXPECT_EQ(std::u16string(MakeModulePath(&holder_, u"", u"ParlinkDll.dll")),
              u"\\Program Files\\Sonvane\\\\ParlinkDll.dll");
    EXPECT_EQ(std::u16string(MakeModulePath(&holder_, u"sounds", u"acr.wav")),
              u"\\Program Files\\Sonvane\\sounds\\acr.wav");
}

TEST_F(InstallFolderTest, ModulePathAndInstallPathHaveTheirOwnBuffers) {
    SetInstallPath(u"\\App");
    const WCHAR* install = MakeInstallPath(&holder_, SONVANE_REGISTRY_KEY, u"", u"config.dat");
    // The pointers are compared only after both calls, as a shared buffer would then show the
    // second path twice.
    const WCHAR* module = MakeModulePath(&holder_, u"sounds", u"icr.wav");
    EXPECT_EQ(std::u16string(install), u"\\App\\config.dat");
    EXPECT_EQ(std::u16string(module), u"\\Program Files\\Sonvane\\sounds\\icr.wav");
}

}  // namespace
