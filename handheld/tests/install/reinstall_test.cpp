// Installing again over an installed device: the user's settings, menu and registry values
// stay, damaged or missing files come back, what an interrupted install left is cleared, and
// the artwork ends as one "Items" set again although Primset already reshaped it.
#include "install_fixture.h"

#include <ce/handheld.h>
#include <ce/registry.h>

#include <optional>

namespace installtest {
namespace {

std::optional<DWORD> ReadNumber(const char16_t* key, const char16_t* name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD number = 0, type = 0, size = sizeof number;
    const LONG read =
        RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
    RegCloseKey(opened);
    if (read != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return number;
}

constexpr const char16_t* kTodayKey = u"Software\\Microsoft\\Today\\Items\\Sonvane";

TEST_F(InstallTest, SecondInstallKeepsSettingsAndRestoresFiles) {
    CreateDevice("vga");
    ASSERT_EQ(Install().exitCode, 0);

    // What the user's programs made of the device since.
    const std::string settings(7154, '\x01'), menu(116804, '\x02');
    WriteFile(Installed("config.dat"), settings);
    WriteFile(Installed("shell.dat"), menu);
    const Result set = Run({"reg", "set", "HKLM\\Software\\Microsoft\\Today\\Items\\Sonvane",
                            "Enabled", "dword", "0"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const Result debug =
        Run({"reg", "set", "HKLM\\Software\\Kavrel\\Sonvane", "EnableDebug", "dword", "1"});
    ASSERT_EQ(debug.exitCode, 0) << debug.err;
    // Damage: a lost sound, a broken program, a picture missing from the kept set.
    fs::remove(Installed("sounds/acr.wav"));
    WriteFile(Installed("main.exe"), "broken");
    fs::remove(Installed("Items/000.gif"));

    const Result again = Install();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("\"items\":\"Items_vga\""), std::string::npos) << again.out;

    EXPECT_TRUE(ReadFile(Installed("config.dat")) == settings);
    EXPECT_TRUE(ReadFile(Installed("shell.dat")) == menu);
    ce::SetDeviceRoot(root_.string());
    EXPECT_EQ(ReadNumber(kTodayKey, u"Enabled"), 0u);
    EXPECT_EQ(ReadNumber(u"Software\\Kavrel\\Sonvane", u"EnableDebug"), 1u);
    EXPECT_EQ(ReadNumber(kTodayKey, u"Type"), 4u) << "the install keys stay";

    EXPECT_TRUE(ReadFile(Installed("sounds/acr.wav")) == ReadFile(kBuild / "data/sounds/acr.wav"));
    EXPECT_TRUE(ReadFile(Installed("main.exe")) == ReadFile(kBuild / "sonvane/main/main.exe"));
    EXPECT_TRUE(ReadFile(Installed("Items/000.gif")) ==
                ReadFile(kBuild / "data/artwork/Items_vga/000.gif"));
    EXPECT_FALSE(fs::exists(Installed("Items_qvga")));
    EXPECT_FALSE(fs::exists(Installed("Items_vga")));
}

TEST_F(InstallTest, InstallAfterAnInterruptedOneCompletesTheDevice) {
    CreateDevice("qvga");
    ASSERT_EQ(Install().exitCode, 0);
    // An install killed half-way: a program half copied under its temporary name, a set half
    // laid, the old "Items" already removed and both sets back before Primset could run.
    WriteFile(Installed("main.exe.installing"), "half");
    fs::create_directories(Installed("Items_vga.installing"));
    WriteFile(Installed("Items_vga.installing/000.gif"), "half");
    fs::remove_all(Installed("Items"));
    fs::copy(kBuild / "data/artwork/Items_qvga", Installed("Items_qvga"));
    fs::create_directories(Installed("Items_vga"));
    WriteFile(Installed("sounds/icc.wav.installing"), "half");

    const Result again = Install();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("\"items\":\"Items_qvga\""), std::string::npos) << again.out;
    for (const char* leftover :
         {"main.exe.installing", "Items_vga.installing", "sounds/icc.wav.installing"})
        EXPECT_FALSE(fs::exists(Installed(leftover))) << leftover;
    EXPECT_FALSE(fs::exists(Installed("Items_vga")));
    EXPECT_TRUE(ReadFile(Installed("Items/000.gif")) ==
                ReadFile(kBuild / "data/artwork/Items_qvga/000.gif"));
}

}  // namespace
}  // namespace installtest
