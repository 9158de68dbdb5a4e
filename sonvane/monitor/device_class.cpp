// Decoding a class-of-device value as the Bluetooth assigned numbers lay it out:
//   bits 13..23  major service classes (one flag each)
//   bits  8..12  major device class
//   bits  2..7   minor device class, whose meaning depends on the major class
#include "device_class.h"

#include "debug_log.h"

#include <iterator>

namespace {

// ---- major service classes, bit 23 down to bit 13 --------------------------------------------
struct ServiceClassBit {
    int bit;
    const WCHAR* text;
};
constexpr ServiceClassBit kServiceClasses[] = {
    {23, u"\tInformation (WEB-server, WAP-server, ...)"},
    {22, u"\tTelephony (Cordless telephony, Modem, Headset service, ...)"},
    {21, u"\tAudio (Speaker, Microphone, Headset service, ...)"},
    {20, u"\tObject Transfer (v-Inbox, v-Folder, ...)"},
    {19, u"\tCapturing (Scanner, Microphone, ...)"},
    {18, u"\tRendering (Printing, Speaker, ...)"},
    {17, u"\tNetworking (LAN, Ad hoc, ...)"},
    {16, u"\tPositioning (Location identification)"},
    {15, u"\t(reserved)"},
    {14, u"\t(reserved)"},
    {13, u"\tLimited Discoverable Mode [Ref #1]"},
};

// ---- major device classes ---------------------------------------------------------------------
enum MajorClass : DWORD {
    MajorMiscellaneous = 0,
    MajorComputer = 1,
    MajorPhone = 2,
    MajorNetworkAccess = 3,
    MajorAudioVideo = 4,
    MajorPeripheral = 5,
    MajorImaging = 6,
    MajorWearable = 7,
    MajorToy = 8,
    MajorUncategorized = 31,
};

constexpr const WCHAR* kReservedValues = u"\tAll other values reserved";
constexpr const WCHAR* kUnassigned = u"\tUncategorized, code for device not assigned";

constexpr const WCHAR* kMajorClasses[] = {
    u"\tMiscellaneous [Ref #2]",
    u"\tComputer (desktop,notebook, PDA, organizers, ...)",
    u"\tPhone (cellular, cordless, payphone, modem, ...)",
    u"\tLAN /Network Access point",
    u"\tAudio/Video (headset, speaker, stereo, video display, vcr, ...)",
    u"\tPeripheral (mouse, joystick, keyboards, ...)",
    u"\tImaging (printing, scanner, camera, display, ...)",
    u"\tWearable",
    u"\tToy",
};

// ---- minor device classes, by major class -----------------------------------------------------
// Texts indexed by the minor value; values past the end of a table are reserved.
constexpr const WCHAR* kComputerMinor[] = {
    kUnassigned,
    u"\tDesktop workstation",
    u"\tServer-class computer",
    u"\tLaptop",
    u"\tHandheld PC/PDA (clam shell)",
    u"\tPalm sized PC/PDA",
    u"\tWearable computer (Watch sized)",
};
constexpr const WCHAR* kPhoneMinor[] = {
    kUnassigned,
    u"\tCellular",
    u"\tCordless",
    u"\tSmart phone",
    u"\tWired modem or voice gateway",
    u"\tCommon ISDN Access",
};
constexpr const WCHAR* kAudioVideoMinor[] = {
    kUnassigned,
    u"\tWearable Headset Device",
    u"\tHands-free Device",
    u"\t(Reserved)",
    u"\tMicrophone",
    u"\tLoudspeaker",
    u"\tHeadphones",
    u"\tPortable Audio",
    u"\tCar audio",
    u"\tSet-top box",
    u"\tHiFi Audio Device",
    u"\tVCR",
    u"\tVideo Camera",
    u"\tCamcorder",
    u"\tVideo Monitor",
    u"\tVideo Display and Loudspeaker",
    u"\tVideo Conferencing",
    u"\t(Reserved)",
    u"\tGaming/Toy",
};
// Peripherals split their minor value: bits 6 and 7 of the class say keyboard or pointing
// device, bits 2 to 5 the kind of device.
constexpr const WCHAR* kPeripheralInput[] = {
    u"\tNot Keyboard / Not Pointing Device",
    u"\tKeyboard",
    u"\tPointing device",
    u"\tCombo keyboard/pointing device",
};
constexpr const WCHAR* kPeripheralKind[] = {
    u"\tUncategorized device",
    u"\tJoystick",
    u"\tGamepad",
    u"\tRemote control",
    u"\tSensing device",
    u"\tDigitizer tablet",
    u"\tCard Reader (e.g. SIM Card Reader)",
};
// Imaging devices set one bit of the class for each thing they are.
constexpr ServiceClassBit kImagingBits[] = {
    {4, u"\tDisplay"},
    {5, u"\tCamera"},
    {6, u"\tScanner"},
    {7, u"\tPrinter"},
};
// Wearables and toys have no text for 0: it is reserved.
constexpr const WCHAR* kWearableMinor[] = {
    kReservedValues, u"\tWrist Watch", u"\tPager", u"\tJacket", u"\tHelmet", u"\tGlasses",
};
constexpr const WCHAR* kToyMinor[] = {
    kReservedValues,           u"\tRobot",      u"\tVehicle",
    u"\tDoll / Action Figure", u"\tController", u"\tGame",
};

template <size_t N>
void LogFromTable(const WCHAR* const (&table)[N], DWORD value) {
    DebugLog(u"%s", value < N ? table[value] : kReservedValues);
}

void LogMajorClass(DWORD major) {
    DebugLog(u"\tLST >>> Major device class:%X (identify device)", major);
    if (major == MajorUncategorized) {
        DebugLog(u"\tUncategorized, specific device code not specified");
    } else {
        LogFromTable(kMajorClasses, major);
    }
}

void LogMinorClass(DWORD classOfDevice, DWORD major) {
    const DWORD minor = (classOfDevice >> 2) & 0x3F;
    DebugLog(u"\tLST >>> Minor device class:%X (identify device)", minor);
    switch (major) {
        case MajorComputer:
            LogFromTable(kComputerMinor, minor);
            break;
        case MajorPhone:
            LogFromTable(kPhoneMinor, minor);
            break;
        case MajorAudioVideo:
            LogFromTable(kAudioVideoMinor, minor);
            break;
        case MajorPeripheral:
            LogFromTable(kPeripheralInput, (classOfDevice >> 6) & 0x3);
            LogFromTable(kPeripheralKind, (classOfDevice >> 2) & 0xF);
            break;
        case MajorImaging:
            for (const ServiceClassBit& kind : kImagingBits) {
                if (classOfDevice & (1u << kind.bit)) DebugLog(u"%s", kind.text);
            }
            break;
        case MajorWearable:
            LogFromTable(kWearableMinor, minor);
            break;
        case MajorToy:
            LogFromTable(kToyMinor, minor);
            break;
        default:
            // Miscellaneous, network access points, uncategorized and reserved major classes
            // have no minor classes to name.
            break;
    }
}

}  // namespace

int IsHID_BTHeadset(DWORD classOfDevice) {
    DebugLog(u"IsHID_BTHeadset(%d) call.", classOfDevice);
    const int result = (classOfDevice & COD_MAJOR_MASK) == COD_MAJOR_AUDIO_VIDEO ? 1 : 0;
    DebugLog(u"RES %d (%s)", result, result ? u"YES" : u"NO");
    return result;
}

void DecodeCOD(DWORD classOfDevice) {
    DebugLog(u"\tDecodeCOD (%d) call.", classOfDevice);
    DebugLog(u"\tLST >>> Major service classes (offered services)");
    for (const ServiceClassBit& service : kServiceClasses) {
        if (classOfDevice & (1u << service.bit)) DebugLog(u"%s", service.text);
    }
    const DWORD major = (classOfDevice & COD_MAJOR_MASK) >> 8;
    LogMajorClass(major);
    LogMinorClass(classOfDevice, major);
}
