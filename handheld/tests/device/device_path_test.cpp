// Device path mapping: case-insensitive lookup, separators, "." and "..", links leaving the
// device, invalid names, and the way back from host paths.
#include <ce/handheld.h>
#include <ce/wstring.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "../files/temp_device.h"

namespace {

// Checks the mapping from device paths to host paths and back against real files. Set-up builds a
// small tree with mixed-case names below fs/, since the expected results carry the spelling stored
// on disk. A successful MapDevicePath gives the host path and ERROR_SUCCESS; a refused one gives
// an error code and leaves the host string alone. Links and clashing names are made by the tests
// that need them.
class DevicePathTest : public TempDevice {
  protected:
    void SetUp() override {
        TempDevice::SetUp();
        MakeFile("Program Files/Sonvane/config.dat");
        MakeFile("Program Files/Sonvane/Items/tvf.jpg");
        MakeFolder("Windows");
    }
};

struct MappingCase {
    const char16_t* device;
    const char* host;  // relative to fs/; "" is fs/ itself
};

TEST_F(DevicePathTest, MapsDevicePathsToHostPaths) {
    // Both slashes separate, and a run of them counts as one. Going up from \Windows ends at fs/
    // itself, which is allowed.
    const MappingCase cases[] = {
        {u"\\", ""},
        {u"", ""},
        {u"\\Program Files\\Sonvane\\config.dat", "Program Files/Sonvane/config.dat"},
        {u"\\PROGRAM FILES\\sonvane\\CONFIG.DAT", "Program Files/Sonvane/config.dat"},
        {u"/program files/Sonvane/items/TVF.JPG", "Program Files/Sonvane/Items/tvf.jpg"},
        {u"\\Program Files\\Sonvane\\\\Items\\tvf.jpg", "Program Files/Sonvane/Items/tvf.jpg"},
        {u"\\\\Windows\\\\", "Windows"},
        {u"\\Windows\\", "Windows"},
        {u"\\.\\Windows\\.\\", "Windows"},
        {u"\\Windows\\..\\Program Files\\Sonvane", "Program Files/Sonvane"},
        {u"\\Windows\\..", ""},
        // A missing last part keeps the spelling asked for; a missing folder keeps the rest too.
        {u"\\program files\\sonvane\\New.TXT", "Program Files/Sonvane/New.TXT"},
        {u"\\Missing\\Deeper\\File.txt", "Missing/Deeper/File.txt"},
    };
    for (const MappingCase& c : cases) {
        std::string host;
        // Starts as a value that is not success, so the check below shows that a successful call
        // writes it.
        DWORD error = 12345;
        ASSERT_TRUE(ce::MapDevicePath(c.device, host, error)) << ce::ToUtf8(c.device);
        // The device root maps to fs/ without a trailing slash.
        std::string expected = *c.host ? Fs() + "/" + c.host : Fs();
        EXPECT_EQ(host, expected) << ce::ToUtf8(c.device);
        EXPECT_EQ(error, DWORD(ERROR_SUCCESS));
    }
}

// The path is a string object and not a pointer because one case has a zero unit in the middle,
// where a plain pointer would end.
struct RefusalCase {
    std::u16string device;
    DWORD error;
};

TEST_F(DevicePathTest, RefusesPathsThatLeaveTheDeviceOrAreNotNames) {
    std::filesystem::create_symlink("/etc", Host("Windows/etc"));
    // Relative to fs/Windows, this climbs two levels and lands beside fs/, just outside the
    // device.
    std::filesystem::create_symlink("../../outside", Host("Windows/up"));
    std::filesystem::create_symlink(Host("Program Files"), Host("Windows/programs"));
    // The target would lie inside the device but does not exist, and such a link is refused too.
    std::filesystem::create_symlink(Host("nowhere/at/all"), Host("dangling"));
    // In \Windows\..\..\registry.db the first ".." reaches the device root and the second would
    // leave it. The length 12 keeps the "b" after the zero unit. The last two cases hold half of a
    // surrogate pair, which is no valid character.
    const RefusalCase cases[] = {
        {u"\\..", ERROR_ACCESS_DENIED},
        {u"..\\device.ini", ERROR_ACCESS_DENIED},
        {u"\\Windows\\..\\..\\registry.db", ERROR_ACCESS_DENIED},
        {u"\\Windows\\etc\\passwd", ERROR_ACCESS_DENIED},
        {u"\\WINDOWS\\ETC", ERROR_ACCESS_DENIED},
        {u"\\Windows\\up", ERROR_ACCESS_DENIED},
        {u"\\dangling", ERROR_ACCESS_DENIED},
        {std::u16string(u"\\Windows\\a\0b", 12), ERROR_INVALID_NAME},
        {std::u16string(u"\\Windows\\") + char16_t(0xD800) + u"x", ERROR_INVALID_NAME},
        {std::u16string(u"\\") + char16_t(0xDC00), ERROR_INVALID_NAME},
    };
    for (const RefusalCase& c : cases) {
        // A preset text shows that a refusal does not write the output.
        std::string host = "unchanged";
        DWORD error = 0;
        EXPECT_FALSE(ce::MapDevicePath(c.device, host, error)) << ce::ToUtf8(c.device);
        EXPECT_EQ(error, c.error) << ce::ToUtf8(c.device);
        EXPECT_EQ(host, "unchanged");
    }
    // A link that stays inside the device is followed.
    std::string host;
    DWORD error = 0;
    // The result names the link's target, not the way through Windows/programs, and case is still
    // ignored below the link.
    ASSERT_TRUE(ce::MapDevicePath(u"\\Windows\\programs\\sonvane\\config.dat", host, error));
    EXPECT_EQ(host, Host("Program Files/Sonvane/config.dat"));
}

TEST_F(DevicePathTest, PrefersTheExactNameWhenSeveralDifferOnlyInCase) {
    MakeFile("Windows/readme.txt", "lower");
    MakeFile("Windows/README.TXT", "upper");
    std::string host;
    DWORD error = 0;
    ASSERT_TRUE(ce::MapDevicePath(u"\\Windows\\README.TXT", host, error));
    EXPECT_EQ(host, Host("Windows/README.TXT"));
    ASSERT_TRUE(ce::MapDevicePath(u"\\Windows\\readme.txt", host, error));
    EXPECT_EQ(host, Host("Windows/readme.txt"));
    // Neither stored name matches exactly. README.TXT is the smaller because R (0x52) comes before
    // r (0x72), so the answer does not depend on the order in which the folder is listed.
    ASSERT_TRUE(ce::MapDevicePath(u"\\Windows\\ReadMe.txt", host, error));
    EXPECT_EQ(host, Host("Windows/README.TXT"));  // the smallest of the matches, every time
}

TEST_F(DevicePathTest, HostPathsInsideTheDeviceHaveDevicePaths) {
    std::u16string device;
    ASSERT_TRUE(ce::DevicePathFromHost(Host("Program Files/Sonvane/config.dat"), device));
    EXPECT_EQ(device, u"\\Program Files\\Sonvane\\config.dat");
    ASSERT_TRUE(ce::DevicePathFromHost(Fs(), device));
    EXPECT_EQ(device, u"\\");
    // The file need not exist to have a device path.
    ASSERT_TRUE(ce::DevicePathFromHost(Host("Windows/not-yet.txt"), device));
    EXPECT_EQ(device, u"\\Windows\\not-yet.txt");
    // The ".." is resolved before the path is translated.
    ASSERT_TRUE(ce::DevicePathFromHost(Host("Windows/../Program Files"), device));
    EXPECT_EQ(device, u"\\Program Files");

    EXPECT_FALSE(ce::DevicePathFromHost(Root() + "/registry.db", device));
    // This begins with the same characters as fs/ but is a sibling folder, so a plain prefix
    // comparison would wrongly accept it.
    EXPECT_FALSE(ce::DevicePathFromHost(Fs() + "-other/file", device));
    EXPECT_FALSE(ce::DevicePathFromHost("/etc/passwd", device));
    EXPECT_FALSE(ce::DevicePathFromHost("", device));
}

}  // namespace
