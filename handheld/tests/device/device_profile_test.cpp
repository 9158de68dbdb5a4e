// The device profile: parsing good and malformed texts, the shipped profiles, and the profile
// of the current device falling back to the defaults.
#include <ce/handheld.h>
#include <ce/system.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../files/temp_device.h"

namespace {

// Checks how profile text becomes settings and how the current device's profile reaches the system
// calls. The first tests hand text straight to ParseProfile and look at the structure it fills.
// Those on CurrentProfile write device.ini into a temporary device and load it from there. Missing
// keys keep their defaults, while one malformed known value rejects the whole text, which for the
// current device means the defaults again.
TEST(DeviceProfile, ParsesKnownKeysAndSkipsUnknownOnes) {
    // Mixes what the parser must accept: a comment, a capital in a section name, both kinds of
    // line end, spaces around the equals sign, and decimal and hexadecimal numbers. Neither
    // future_key nor the last section may cause an error.
    const std::string text =
        "; a comment\n"
        "[Screen]\r\n"
        "width = 480\n"
        "height=800\n"
        "\n"
        "[system]\n"
        "platform=SmartPhone\n"
        "os_major=5\n"
        "os_minor=2\n"
        "language=0x0407\n"
        "phone=0\n"
        "future_key=whatever\n"
        "[colors]\n"
        "highlight=0x00112233\n"
        "window=255\n"
        "[bluetooth.device1]\n"
        "address=00:11:22:33:44:55\n";
    ce::DeviceProfile profile;
    std::string error;
    ASSERT_TRUE(ce::ParseProfile(text, profile, error)) << error;
    EXPECT_EQ(profile.screenWidth, 480);
    EXPECT_EQ(profile.screenHeight, 800);
    EXPECT_EQ(profile.platformType, u"SmartPhone");
    EXPECT_EQ(profile.osMajor, 5u);
    EXPECT_EQ(profile.osMinor, 2u);
    EXPECT_EQ(profile.languageId, 0x0407);
    EXPECT_FALSE(profile.phone);
    EXPECT_EQ(profile.highlightColor, 0x00112233u);
    EXPECT_EQ(profile.windowColor, 255u);
}

TEST(DeviceProfile, MissingKeysKeepTheDefaults) {
    ce::DeviceProfile profile;
    std::string error;
    ASSERT_TRUE(ce::ParseProfile("[screen]\nwidth=320\n", profile, error));
    EXPECT_EQ(profile.screenWidth, 320);
    // This is the default height, which happens to equal the width set above.
    EXPECT_EQ(profile.screenHeight, 320);
    EXPECT_EQ(profile.platformType, u"PocketPC");
    EXPECT_EQ(profile.languageId, 0x0409);
    EXPECT_TRUE(profile.phone);
}

TEST(DeviceProfile, MalformedKnownValuesAreErrors) {
    // Several cases sit just past a limit: 0x10000 is one more than 16 bits hold, and 0x01000000
    // one more than 24 bits. Others have text after the digits, no digits after 0x, or a number
    // too large for an integer.
    const char* cases[] = {
        "[screen]\nwidth=abc\n",
        "[screen]\nwidth=0\n",
        "[screen]\nheight=-5\n",
        "[screen]\nwidth=240px\n",
        "[screen]\nwidth=99999999999999999999\n",
        "[system]\nlanguage=0x10000\n",
        "[system]\nlanguage=0x\n",
        "[system]\nphone=yes\n",
        "[system]\nplatform=\n",
        "[system]\nos_major=4.2\n",
        "[colors]\nhighlight=0x01000000\n",
        "[screen\nwidth=240\n",
        "[screen]\njust words\n",
    };
    for (const char* text : cases) {
        ce::DeviceProfile profile;
        // A marker that none of the texts contains, to show that a failed parse leaves the profile
        // as it was.
        profile.screenWidth = 1234;
        std::string error;
        EXPECT_FALSE(ce::ParseProfile(text, profile, error)) << text;
        // The message has to point to a line of the text.
        EXPECT_NE(error.find("line"), std::string::npos) << text;
        EXPECT_EQ(profile.screenWidth, 1234) << "output touched for " << text;
    }
}

TEST(DeviceProfile, ShippedProfilesParse) {
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SONVANE_DATA_DIR "/profiles")) {
        if (entry.path().extension() != ".ini") continue;  // the folder's README
        std::ifstream in(entry.path());
        // Reads the whole file; the empty braces stand for the end-of-stream iterator.
        std::string text((std::istreambuf_iterator<char>(in)), {});
        ce::DeviceProfile profile;
        std::string error;
        EXPECT_TRUE(ce::ParseProfile(text, profile, error)) << entry.path() << ": " << error;
        ++seen;
    }
    // Without this, a folder with no profiles would pass without checking anything.
    EXPECT_GT(seen, 0);
}

class CurrentProfile : public TempDevice {
  protected:
    void WriteProfile(const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before the profile is reloaded.
        std::ofstream(Root() + "/device.ini") << text;
        ce::ReloadProfile();
    }
};

TEST_F(CurrentProfile, FallsBackToTheDefaultsWhenMissingOrBad) {
    // No device.ini has been written yet, so this is the missing-file case.
    ce::ReloadProfile();
    EXPECT_EQ(ce::Profile().screenWidth, 240);

    // 1043 is 0x0413 written in decimal. These values differ from the defaults, so the fallback
    // below can be seen.
    WriteProfile("[screen]\nwidth=640\nheight=480\n[system]\nlanguage=1043\nplatform=SmartPhone\n");
    EXPECT_EQ(ce::Profile().screenWidth, 640);
    EXPECT_EQ(GetSystemDefaultLangID(), 1043);

    // The bad text must bring back the defaults and not keep the 640 and SmartPhone loaded just
    // before, even though it never mentions the platform.
    WriteProfile("[screen]\nwidth=wide\n");
    EXPECT_EQ(ce::Profile().screenWidth, 240);
    EXPECT_EQ(ce::Profile().platformType, u"PocketPC");
}

TEST_F(CurrentProfile, SystemCallsReportTheProfile) {
    WriteProfile("[system]\nplatform=SmartPhone\nos_major=5\nos_minor=1\nlanguage=0x0413\n");
    EXPECT_EQ(GetUserDefaultLangID(), 0x0413);

    OSVERSIONINFOW version{};
    // The braces above leave the size field at zero, and the call refuses a structure whose size
    // is not filled in.
    EXPECT_FALSE(GetVersionExW(&version));  // size not set
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExW(&version));
    EXPECT_EQ(version.dwMajorVersion, 5u);
    EXPECT_EQ(version.dwMinorVersion, 1u);
    EXPECT_EQ(version.dwPlatformId, DWORD(VER_PLATFORM_WIN32_CE));

    WCHAR platform[32];
    // The size is in bytes, not characters: 64 for these 32 units.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof platform, platform, 0));
    EXPECT_EQ(std::u16string(platform), u"SmartPhone");
    // "SmartPhone" and its zero need 22 bytes.
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 21, platform, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMTYPE, 22, platform, 0));
}

TEST_F(CurrentProfile, ChangingTheDeviceRootReadsItsProfile) {
    WriteProfile("[screen]\nwidth=480\n");
    EXPECT_EQ(ce::Profile().screenWidth, 480);
    // There is no ReloadProfile here: changing the root must by itself drop the loaded profile, or
    // the width would still be 480.
    ce::SetDeviceRoot(Root() + "/fs");  // a folder without device.ini
    EXPECT_EQ(ce::Profile().screenWidth, 240);
}

}  // namespace
