// Bluetooth devices as text: addresses, service lists and the profile's device lines, which the
// profile, the handheld command and the stack all read the same way.
#include <ce/handheld.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the text forms of Bluetooth devices from the smallest part up: an address, a service
// list, a device line, and a whole profile that contains such lines. The larger forms carry the
// errors of the smaller ones, so a bad option in a device line also fails the profile. Failed
// parses are checked by a piece of their message, and for addresses and service lists also by the
// output staying as it was.
TEST(BluetoothDeviceEntry, AddressesAreTwelveHexadecimalDigits) {
    struct Case {
        const char* text;
        bool ok;
        uint64_t address;
    };
    const Case cases[] = {
        {"00A0C61E2F3B", true, 0x00A0C61E2F3B},
        {"00a0c61e2f3b", true, 0x00A0C61E2F3B},
        {"FFFFFFFFFFFF", true, 0xFFFFFFFFFFFF},
        {"00A0C61E2F3", false, 0},
        {"00A0C61E2F3B0", false, 0},
        {"00:A0:C6:1E:2F:3B", false, 0},
        {"00A0C61E2F3G", false, 0},
        {"", false, 0},
        {" 00A0C61E2F3B", false, 0},
    };
    for (const Case& c : cases) {
        // A marker that is no expected address: a refused text must leave it in place.
        uint64_t address = 7;
        EXPECT_EQ(ce::ParseBluetoothAddress(c.text, address), c.ok) << c.text;
        EXPECT_EQ(address, c.ok ? c.address : 7) << c.text;
    }
    // Written back with leading zeros, in upper case and without separators, the form the parser
    // accepts.
    EXPECT_EQ(ce::BluetoothAddressText(0x00A0C61E2F3B), "00A0C61E2F3B");
}

TEST(BluetoothDeviceEntry, ServicesByShortNameOrIdentifier) {
    std::vector<std::u16string> ids;
    std::string error;
    ASSERT_TRUE(ce::ParseBluetoothServices("hf,a2dp,hs,avrcp", ids, error)) << error;
    // The identifiers come out in the order of the list, not sorted.
    EXPECT_EQ(ids,
              (std::vector<std::u16string>{ce::kHandsfreeServiceId, ce::kAudioSinkServiceId,
                                           ce::kHeadsetServiceId, ce::kRemoteControlServiceId}));
    // Identifiers in either case, with or without braces, each kept once, upper case.
    ASSERT_TRUE(ce::ParseBluetoothServices(
        "{00001101-0000-1000-8000-00805f9b34fb}, hf, 0000111e-0000-1000-8000-00805F9B34FB", ids,
        error))
        << error;
    // Three items give two identifiers: 0000111e is hands-free again, so the first mention is kept
    // and the later one dropped. The four from the previous call are gone, so a successful parse
    // replaces the list.
    EXPECT_EQ(ids, (std::vector<std::u16string>{u"00001101-0000-1000-8000-00805F9B34FB",
                                                ce::kHandsfreeServiceId}));
    // An identifier without a known name stands for itself.
    EXPECT_EQ(ce::BluetoothServiceName(u"00001101-0000-1000-8000-00805F9B34FB"),
              u"00001101-0000-1000-8000-00805F9B34FB");
    EXPECT_EQ(ce::BluetoothServiceName(ce::kAudioSinkServiceId), u"Advanced Audio");
    EXPECT_EQ(ce::BluetoothServiceShortName(ce::kHandsfreeServiceId), "hf");
    // In turn: an unknown short name, a shortened identifier, a digit that is not hexadecimal, a
    // brace left open, and an empty item between two commas.
    for (const char* bad : {"hf,stereo", "0000111E", "0000111E-0000-1000-8000-00805F9B34FX",
                            "{0000111E-0000-1000-8000-00805F9B34FB", "hf,,a2dp"}) {
        // Refilled for each text, because a parser that cleared the list or added hf before
        // finding the bad item would otherwise go unnoticed.
        ids = {u"kept"};
        EXPECT_FALSE(ce::ParseBluetoothServices(bad, ids, error)) << bad;
        EXPECT_NE(error.find("unknown service"), std::string::npos) << bad;
        EXPECT_EQ(ids, std::vector<std::u16string>{u"kept"}) << bad;
    }
}

TEST(BluetoothDeviceEntry, ProfileDeviceLines) {
    // Reused for both good lines below, so the second one also shows that no values are carried
    // over from the first.
    ce::BluetoothDeviceEntry entry;
    std::string error;
    ASSERT_TRUE(ce::ParseBluetoothDeviceLine(
        "00A0C61E2F3B \"Stereo Headset\" class=0x240404 services=hf,a2dp", entry, error))
        << error;
    EXPECT_EQ(entry.address, 0x00A0C61E2F3Bu);
    EXPECT_EQ(entry.name, u"Stereo Headset");
    EXPECT_EQ(entry.deviceClass, 0x240404u);
    EXPECT_EQ(entry.services.size(), 2u);
    // These three have no words in the line, so they show the defaults: in range, authentication
    // succeeds, not paired.
    EXPECT_TRUE(entry.inRange);
    EXPECT_TRUE(entry.authSucceeds);
    EXPECT_FALSE(entry.paired);

    ASSERT_TRUE(ce::ParseBluetoothDeviceLine("0012A1B2C3D4 CarKit out-of-range auth-fails paired",
                                             entry, error))
        << error;
    EXPECT_EQ(entry.name, u"CarKit");
    // The first line set another class and two services. Finding the default and an empty list
    // here means that the entry starts anew with each line.
    EXPECT_EQ(entry.deviceClass, ce::BluetoothDeviceEntry::kDefaultBluetoothClass);
    EXPECT_TRUE(entry.services.empty());
    EXPECT_FALSE(entry.inRange);
    EXPECT_FALSE(entry.authSucceeds);
    EXPECT_TRUE(entry.paired);

    // The class 0x1000000 is one more than the largest 24-bit value, 0xFFFFFF. The empty quoted
    // name is a name that is present but too short, a different error from the first line's
    // missing one.
    const struct {
        const char* line;
        const char* error;  // a piece of the message
    } bad[] = {
        {"00A0C61E2F3B", "an address and a name"},
        {"00A0C61E2F3 Headset", "not a device address"},
        {"00A0C61E2F3B \"Headset", "no closing quote"},
        {"00A0C61E2F3B \"\"", "1 to 248 bytes"},
        {"00A0C61E2F3B Headset class=0x1000000", "24-bit"},
        {"00A0C61E2F3B Headset services=hf,fm", "unknown service"},
        {"00A0C61E2F3B Headset loud", "unknown device option"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(ce::ParseBluetoothDeviceLine(b.line, entry, error)) << b.line;
        EXPECT_NE(error.find(b.error), std::string::npos) << b.line << ": " << error;
    }
}

TEST(BluetoothDeviceEntry, ProfileListsDevicesOnceEach) {
    ce::DeviceProfile profile;
    std::string error;
    ASSERT_TRUE(
        ce::ParseProfile("[bluetooth]\nradio=on\n"
                         "device = 00A0C61E2F3B \"Stereo Headset\" services=hf,a2dp\n"
                         "device = 0012A1B2C3D4 \"Car Kit\" services=hf paired\n",
                         profile, error))
        << error;
    ASSERT_EQ(profile.bluetoothDevices.size(), 2u);
    EXPECT_EQ(profile.bluetoothDevices[1].name, u"Car Kit");
    EXPECT_TRUE(profile.bluetoothDevices[1].paired);

    // The two addresses differ only in case, so duplicates are found by value and not by spelling.
    EXPECT_FALSE(
        ce::ParseProfile("[bluetooth]\ndevice=00A0C61E2F3B One\n"
                         "device=00a0c61e2f3b Two\n",
                         profile, error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    EXPECT_NE(error.find("listed twice"), std::string::npos) << error;
    EXPECT_FALSE(ce::ParseProfile("[bluetooth]\ndevice=00A0C61E2F3B One loud\n", profile, error));
    EXPECT_NE(error.find("unknown device option"), std::string::npos) << error;

    std::string many = "[bluetooth]\n";
    // The comparison includes the bound, so one device too many is written: 33 where 32 are
    // allowed.
    for (size_t i = 0; i <= ce::kMaxBluetoothDevices; ++i) {
        // Counting from 1 gives each device its own address, so the error cannot be the one for a
        // device listed twice.
        many += "device=" + ce::BluetoothAddressText(i + 1) + " D\n";
    }
    EXPECT_FALSE(ce::ParseProfile(many, profile, error));
    EXPECT_NE(error.find("more than 32 devices"), std::string::npos) << error;
}

}  // namespace
