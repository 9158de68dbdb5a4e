// The decoding of class-of-device values into the log, and the audio-device test, as tables of
// values and the exact lines they produce.
#include "monitor_fixture.h"

#include "device_class.h"

using namespace monitortest;

namespace {

// Runs DecodeCOD on each table row and compares the whole log with two fixed opening lines
// followed by the row's findings, so a missing, extra or misplaced line fails. The findings follow
// the value downwards: service bits first, then the major class, then the minor class. A separate
// test checks that IsHID_BTHeadset answers 1 for major class 4 and 0 for the other values it
// tries, and that it logs the same answer.
struct DecodeCase {
    // Also the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    // Bits 13 to 23 are the service classes, bits 8 to 12 the major class and bits 2 to 7 the
    // minor class, whose meaning depends on the major one.
    DWORD classOfDevice;
    // Service lines run from bit 23 down to bit 13. The class numbers are in hexadecimal: 0x0444
    // has minor class 0x44 >> 2 = 17, logged as 11.
    std::vector<std::string> findings;  // the lines after the service-class header
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of DecodeCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.name;
}

// In 0x5A020C the bits 22, 20, 19 and 17 are set, which gives four service lines; 0x02 is the
// major class and 0x0C >> 2 = 3 the minor. Some minor classes split further: in 0x05C4 it is 0x31,
// whose top two bits select the combo device and whose low four the joystick, and 0x06C0 sets two
// separate bits, scanner and printer. Major classes without a minor table end at the number line.
const DecodeCase kDecodeCases[] = {
    {"StereoHeadset",
     0x240404,
     {"\tAudio (Speaker, Microphone, Headset service, ...)", "\tRendering (Printing, Speaker, ...)",
      "\tLST >>> Major device class:4 (identify device)",
      "\tAudio/Video (headset, speaker, stereo, video display, vcr, ...)",
      "\tLST >>> Minor device class:1 (identify device)", "\tWearable Headset Device"}},
    {"SmartPhone",
     0x5A020C,
     {"\tTelephony (Cordless telephony, Modem, Headset service, ...)",
      "\tObject Transfer (v-Inbox, v-Folder, ...)", "\tCapturing (Scanner, Microphone, ...)",
      "\tNetworking (LAN, Ad hoc, ...)", "\tLST >>> Major device class:2 (identify device)",
      "\tPhone (cellular, cordless, payphone, modem, ...)",
      "\tLST >>> Minor device class:3 (identify device)", "\tSmart phone"}},
    {"EveryServiceBit",
     0xFFE000,
     {"\tInformation (WEB-server, WAP-server, ...)",
      "\tTelephony (Cordless telephony, Modem, Headset service, ...)",
      "\tAudio (Speaker, Microphone, Headset service, ...)",
      "\tObject Transfer (v-Inbox, v-Folder, ...)", "\tCapturing (Scanner, Microphone, ...)",
      "\tRendering (Printing, Speaker, ...)", "\tNetworking (LAN, Ad hoc, ...)",
      "\tPositioning (Location identification)", "\t(reserved)", "\t(reserved)",
      "\tLimited Discoverable Mode [Ref #1]", "\tLST >>> Major device class:0 (identify device)",
      "\tMiscellaneous [Ref #2]", "\tLST >>> Minor device class:0 (identify device)"}},
    {"Laptop",
     0x010C,
     {"\tLST >>> Major device class:1 (identify device)",
      "\tComputer (desktop,notebook, PDA, organizers, ...)",
      "\tLST >>> Minor device class:3 (identify device)", "\tLaptop"}},
    {"ComputerReservedMinor",
     0x011C,
     {"\tLST >>> Major device class:1 (identify device)",
      "\tComputer (desktop,notebook, PDA, organizers, ...)",
      "\tLST >>> Minor device class:7 (identify device)", "\tAll other values reserved"}},
    {"AccessPointHasNoMinorText",
     0x0304,
     {"\tLST >>> Major device class:3 (identify device)", "\tLAN /Network Access point",
      "\tLST >>> Minor device class:1 (identify device)"}},
    {"AudioVideoReserved17",
     0x0444,
     {"\tLST >>> Major device class:4 (identify device)",
      "\tAudio/Video (headset, speaker, stereo, video display, vcr, ...)",
      "\tLST >>> Minor device class:11 (identify device)", "\t(Reserved)"}},
    {"AudioVideoGamingToy",
     0x0448,
     {"\tLST >>> Major device class:4 (identify device)",
      "\tAudio/Video (headset, speaker, stereo, video display, vcr, ...)",
      "\tLST >>> Minor device class:12 (identify device)", "\tGaming/Toy"}},
    {"AudioVideoAbove18",
     0x044C,
     {"\tLST >>> Major device class:4 (identify device)",
      "\tAudio/Video (headset, speaker, stereo, video display, vcr, ...)",
      "\tLST >>> Minor device class:13 (identify device)", "\tAll other values reserved"}},
    {"ComboKeyboardJoystick",
     0x05C4,
     {"\tLST >>> Major device class:5 (identify device)",
      "\tPeripheral (mouse, joystick, keyboards, ...)",
      "\tLST >>> Minor device class:31 (identify device)", "\tCombo keyboard/pointing device",
      "\tJoystick"}},
    {"PeripheralReservedKind",
     0x053C,
     {"\tLST >>> Major device class:5 (identify device)",
      "\tPeripheral (mouse, joystick, keyboards, ...)",
      "\tLST >>> Minor device class:F (identify device)", "\tNot Keyboard / Not Pointing Device",
      "\tAll other values reserved"}},
    {"PrintingScanner",
     0x06C0,
     {"\tLST >>> Major device class:6 (identify device)",
      "\tImaging (printing, scanner, camera, display, ...)",
      "\tLST >>> Minor device class:30 (identify device)", "\tScanner", "\tPrinter"}},
    {"WristWatch",
     0x0704,
     {"\tLST >>> Major device class:7 (identify device)", "\tWearable",
      "\tLST >>> Minor device class:1 (identify device)", "\tWrist Watch"}},
    {"WearableZeroIsReserved",
     0x0700,
     {"\tLST >>> Major device class:7 (identify device)", "\tWearable",
      "\tLST >>> Minor device class:0 (identify device)", "\tAll other values reserved"}},
    {"ToyGame",
     0x0814,
     {"\tLST >>> Major device class:8 (identify device)", "\tToy",
      "\tLST >>> Minor device class:5 (identify device)", "\tGame"}},
    {"Uncategorized",
     0x1F00,
     {"\tLST >>> Major device class:1F (identify device)",
      "\tUncategorized, specific device code not specified",
      "\tLST >>> Minor device class:0 (identify device)"}},
    {"ReservedMajorClass",
     0x0900,
     {"\tLST >>> Major device class:9 (identify device)", "\tAll other values reserved",
      "\tLST >>> Minor device class:0 (identify device)"}},
};

class DecodeClass : public MonitorTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeClass, LogsEachFindingInOrder) {
    const DecodeCase& c = GetParam();
    TakeLog();
    DecodeCOD(c.classOfDevice);
    // The call line shows the value in decimal, so 0x010C appears as 268.
    std::vector<std::string> expected = {
        "\tDecodeCOD (" + std::to_string(c.classOfDevice) + ") call.",
        "\tLST >>> Major service classes (offered services)"};
    expected.insert(expected.end(), c.findings.begin(), c.findings.end());
    EXPECT_EQ(TakeLog(), expected);
}

INSTANTIATE_TEST_SUITE_P(Classes, DecodeClass, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MonitorTest, OnlyTheAudioVideoMajorClassIsAHeadset) {
    // The major class must equal 4, not merely contain that bit: 0x0500 and 0x1F00 both have bit
    // 10 set and still answer 0. 0xFFFFFBFF sets every bit except bit 10, so its major class is
    // 0x1B.
    const struct {
        DWORD classOfDevice;
        int result;
        const char* answer;
    } cases[] = {{0x240404, 1, "YES"}, {0x0400, 1, "YES"}, {0x5A020C, 0, "NO"},
                 {0x1F00, 0, "NO"},    {0x0500, 0, "NO"},  {0xFFFFFBFF, 0, "NO"}};
    for (const auto& c : cases) {
        TakeLog();
        EXPECT_EQ(IsHID_BTHeadset(c.classOfDevice), c.result) << c.classOfDevice;
        // This log line prints the value as a signed number, so 0xFFFFFBFF is expected as -1025.
        const std::vector<std::string> expected = {
            "IsHID_BTHeadset(" + std::to_string(static_cast<int>(c.classOfDevice)) + ") call.",
            "RES " + std::to_string(c.result) + " (" + c.answer + ")"};
        EXPECT_EQ(TakeLog(), expected);
    }
}

}  // namespace
