// The store file itself: a fresh device gets one, a damaged or unreachable one makes calls
// fail with an error number, and switching devices leaves the old handles behind.
#include "temp_device.h"

#include <fstream>

namespace {

using RegistryStore = TempDeviceTest;

// Puts the registry into states a running program seldom meets by changing the store file or the
// device root beneath it. The file is damaged before the first registry call of the test, and its
// stream is closed by the inner block so the bytes are on disk by then. Tests that move the root
// set it back to root_ at the end.
TEST_F(RegistryStore, DamagedFileGivesAnErrorNotACrash) {
    {
        std::ofstream file(root_ + "/registry.db", std::ios::binary);
        file << std::string(8192, 'x');
    }
    HKEY key = nullptr;
    LONG error =
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, nullptr, 0, 0, nullptr, &key, nullptr);
    EXPECT_EQ(error, ERROR_BADDB);
    EXPECT_EQ(key, nullptr);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(HKEY_LOCAL_MACHINE, u"x", nullptr, nullptr, nullptr, &size),
              ERROR_BADDB);
}

// The missing folders are not created on demand; the call fails instead.
TEST_F(RegistryStore, MissingDeviceFolderGivesAnError) {
    ce::SetDeviceRoot(root_ + "/no/such/device");
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_CANTOPEN);
    ce::SetDeviceRoot(root_);
}

TEST_F(RegistryStore, HandlesOfAnotherDeviceAreStale) {
    HKEY key = Create(u"Software\\First");
    std::string second = root_ + "/second";
    std::filesystem::create_directory(second);
    ce::SetDeviceRoot(second);
    DWORD value = 1;
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              ERROR_INVALID_HANDLE);
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\First", 0, 0, &other),
              ERROR_FILE_NOT_FOUND);
    // Closing still succeeds after the switch, although using the handle does not.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    ce::SetDeviceRoot(root_);
}

}  // namespace
