// The phone module's section of the device profile: its line devices (the default one, listed
// ones, none without a phone module) and the modem's settings.
#include <ce/handheld.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns short profile texts into a DeviceProfile and checks what ends up in its phoneModule. Tests
// of valid text go through Parse, which reports a parse failure with the parser's message but
// still returns the profile, so the caller's own checks run as well. The test of malformed text
// calls ce::ParseProfile directly, because there a false result is the expected one and the
// message is examined.
ce::DeviceProfile Parse(const std::string& text) {
    ce::DeviceProfile profile;
    std::string error;
    EXPECT_TRUE(ce::ParseProfile(text, profile, error)) << error;
    return profile;
}

TEST(PhoneProfile, DefaultIsOneCellularLineWithVoiceAndData) {
    // None of these texts has a line key: one is empty, one just switches the phone on and one
    // sets another phone value. Each must therefore yield the default line.
    for (const char* text : {"", "[system]\nphone=1\n", "[phone]\nsignal=100\n"}) {
        // Binding the reference to a member of the returned temporary keeps the whole profile
        // alive for the rest of the loop body.
        const auto& lines = Parse(text).phoneModule.lines;
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_EQ(lines[0].name, u"Cellular Line");
        EXPECT_EQ(lines[0].bearerModes, 0x01u);
        EXPECT_EQ(lines[0].maxRate, 9600u);
        EXPECT_EQ(lines[0].mediaModes, 0x14u);
    }
}

TEST(PhoneProfile, WithoutAPhoneModuleThereAreNoLines) {
    EXPECT_TRUE(Parse("[system]\nphone=0\n").phoneModule.lines.empty());
    // Listed lines do not make a phone module.
    EXPECT_TRUE(
        Parse("[phone]\nline=Cellular Line\n[system]\nphone=0\n").phoneModule.lines.empty());
}

TEST(PhoneProfile, ListedLinesReplaceTheDefaultInOrder) {
    // The rows vary the spacing around the separators and leave out fields, which then take the
    // default line's values. Repeated names, and names that differ only in case, stay separate
    // lines.
    const auto& lines = Parse(
                            "[phone]\n"
                            "line=Cellular Line\n"
                            "line = Cellular Line ; rate=9599 ; media=voice, data\n"
                            "line=cellular line; media=voice\n"
                            "line=Fax Line; media=data,fax; bearer=data; rate=14400\n")
                            .phoneModule.lines;
    struct Row {
        std::u16string name;
        DWORD bearer, rate, media;
    };
    // The media bits add up: voice alone is 0x04 and voice with data 0x14, so data is 0x10; data
    // with fax is 0x30, so fax is 0x20.
    const Row expected[] = {
        {u"Cellular Line", 0x01, 9600, 0x14},
        {u"Cellular Line", 0x01, 9599, 0x14},
        {u"cellular line", 0x01, 9600, 0x04},
        {u"Fax Line", 0x08, 14400, 0x30},
    };
    // This has to stop the test on a mismatch, since the loop below indexes expected by the size
    // of lines.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].name, expected[i].name) << i;
        EXPECT_EQ(lines[i].bearerModes, expected[i].bearer) << i;
        EXPECT_EQ(lines[i].maxRate, expected[i].rate) << i;
        EXPECT_EQ(lines[i].mediaModes, expected[i].media) << i;
    }
}

TEST(PhoneProfile, ModemSettings) {
    auto phone = Parse(
                     "[phone]\n"
                     "ring_period=never\n"
                     "reply_delay=250\n"
                     "radio=off\n"
                     "registration=roaming\n"
                     "signal=65535\n"
                     "operator=Net Two\n"
                     "subscriber=\n")
                     .phoneModule;
    // The word "never" is stored as the largest DWORD, not as zero.
    EXPECT_EQ(phone.ringPeriodMs, 0xFFFFFFFFu);
    EXPECT_EQ(phone.replyDelayMs, 250u);
    EXPECT_FALSE(phone.radioOn);
    EXPECT_EQ(phone.registration, 6u);
    // 65535 is the highest level accepted; the malformed cases below include 65536.
    EXPECT_EQ(phone.signalLevel, 65535u);
    EXPECT_EQ(phone.operatorName, u"Net Two");
    // An empty subscriber is a valid value, unlike an empty line name. The manufacturer is not in
    // the text and keeps its default.
    EXPECT_EQ(phone.identity.subscriberNumber, u"");
    EXPECT_EQ(phone.identity.manufacturer, u"Handheld");
}

TEST(PhoneProfile, MalformedPhoneValuesAreErrors) {
    // Each text holds one fault, so a rejection can be traced to it. The operator name, for
    // instance, is 40 characters long.
    const char* cases[] = {
        "[phone]\nline=\n",
        "[phone]\nline=; media=voice\n",
        "[phone]\nline=A; media=video\n",
        "[phone]\nline=A; media=\n",
        "[phone]\nline=A; rate=fast\n",
        "[phone]\nline=A; colour=blue\n",
        "[phone]\nline=A; voice\n",
        "[phone]\nring_period=soon\n",
        "[phone]\nreply_delay=-1\n",
        "[phone]\nradio=maybe\n",
        "[phone]\nregistration=5\n",
        "[phone]\nsignal=65536\n",
        "[phone]\noperator=An operator name of more than thirty-one\n",
    };
    for (const char* text : cases) {
        ce::DeviceProfile profile;
        std::string error;
        EXPECT_FALSE(ce::ParseProfile(text, profile, error)) << text;
        // The message must name the setting with its section, so that the user can find it in the
        // profile.
        EXPECT_NE(error.find("phone."), std::string::npos) << text << ": " << error;
    }
}

}  // namespace
