// Wave output and sounds as programs use them on a device: the output devices that follow the
// radio, message 517 starting and stopping A2DP streaming, PlaySoundW from memory and from files
// (good images taken and recorded, damaged ones refused), sounds heard on the host while the
// screen is shown, and the speakerphone through the phone-services library.
#include "automation/stack_automation.h"
#include "server/sound_log.h"
#include "tests/support/in_process_device.h"
#include "tests/support/wave_images.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>
#include <ce/module.h>
#include <ce/wave.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using wavetest::Bytes;

// Plays the part of a program on a running device: the tests make the wave-output, PlaySoundW and
// phone-services calls, then look at the result from outside through an automation connection. The
// fixture starts the device and connects that second view before the body of a test runs, so a
// call's return code and the state it left behind are checked separately. Refusals are brought
// about by bad arguments, by damaged images, or by a fault planned through the same connection.
constexpr uint64_t kStereo = 0x00A0C61E2F3B;

class AudioOnDevice : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the bodies may take the device and
    // the connection as working.
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        std::string error;
        ASSERT_TRUE(automation_.Connect(device_.root(), error)) << error;
    }
    // Adds a headset that offers both hands-free and audio sink. The tests choose whether it
    // starts paired, since streaming depends on that. A failed ASSERT leaves just this helper, and
    // the calling test goes on.
    void AddStereoHeadset(bool paired) {
        ce::BluetoothDeviceEntry entry;
        entry.address = kStereo;
        entry.name = u"Stereo Headset";
        entry.services = {ce::kHandsfreeServiceId, ce::kAudioSinkServiceId};
        entry.paired = paired;
        ASSERT_EQ(handheld::AddStackDevice(automation_, entry), 0u);
    }
    // Reads the sound log over the automation connection, oldest first. The count of dropped
    // records is fetched because the call needs it, but it is not checked.
    std::vector<handheld::SoundSummary> Sounds() {
        std::vector<handheld::SoundSummary> sounds;
        uint64_t dropped = 0;
        EXPECT_TRUE(handheld::ListSounds(automation_, sounds, dropped));
        return sounds;
    }
    void WriteDeviceFile(const std::string& relative, const Bytes& bytes) {
        // The device path is mapped to a host path, and its parent folders are made first because
        // an ofstream does not create them.
        std::string path = device_.HostPath(relative);
        fs::create_directories(fs::path(path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of the statement and
        // the file is complete before PlaySoundW opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // Declared before the connection so that it is destroyed after it: members go in reverse
    // order, and the client closes while its device still exists.
    handheld::InProcessDevice device_;
    handheld::AutomationClient automation_;
};

// Gives a device's name through the public call. The record starts zeroed, so a failed query
// reports itself and yields an empty name rather than garbage.
std::u16string NameOf(UINT device) {
    WAVEOUTCAPSW caps{};
    EXPECT_EQ(waveOutGetDevCapsW(device, &caps, sizeof caps),
              static_cast<MMRESULT>(MMSYSERR_NOERROR));
    return caps.szPname;
}

// waveOutMessage accepts a device index in place of an open handle. The index is widened to
// pointer size first so that the cast is well defined on 64-bit hosts.
HWAVEOUT Output(UINT index) {
    return reinterpret_cast<HWAVEOUT>(static_cast<uintptr_t>(index));
}

TEST_F(AudioOnDevice, BluetoothOutputIsListedWhileTheRadioIsOn) {
    ASSERT_EQ(waveOutGetNumDevs(), 2u);
    EXPECT_EQ(NameOf(0), u"Audio Output");
    EXPECT_EQ(NameOf(1), u"Bluetooth Advanced Audio Output");
    WAVEOUTCAPSW caps{};
    // Two outputs have indexes 0 and 1, so 2 is the first one past the list.
    EXPECT_EQ(waveOutGetDevCapsW(2, &caps, sizeof caps),
              static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
    EXPECT_EQ(waveOutGetDevCapsW(0, nullptr, sizeof caps),
              static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
    // A short record gets what fits.
    std::memset(&caps, 0x77, sizeof caps);
    // The maker, product and version fields take 8 bytes, so a 10-byte record ends after the first
    // character of the name. dwFormats lies beyond that and must keep its 0x77 filling.
    ASSERT_EQ(waveOutGetDevCapsW(1, &caps, 10), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    EXPECT_EQ(caps.szPname[0], u'B');
    EXPECT_EQ(caps.dwFormats, 0x77777777u);

    // Turning the radio off removes the last entry, so the speaker keeps index 0 and index 1 stops
    // being a device.
    ASSERT_EQ(BthSetMode(BTH_POWER_OFF), ERROR_SUCCESS);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    EXPECT_EQ(NameOf(0), u"Audio Output");
    EXPECT_EQ(waveOutMessage(Output(1), WODM_BT_A2DP_STREAM, 1, 0),
              static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
}

TEST_F(AudioOnDevice, Message517StreamsToAPairedStereoHeadsetAndConnectsIt) {
    AddStereoHeadset(false);
    EXPECT_EQ(waveOutMessage(Output(1), WODM_BT_A2DP_STREAM, 1, 0),
              static_cast<MMRESULT>(MMSYSERR_ERROR))
        << "no paired headset";
    // Still no paired headset, yet the answer differs from the one above: which output was
    // addressed is decided before a headset is looked for.
    EXPECT_EQ(waveOutMessage(Output(0), WODM_BT_A2DP_STREAM, 1, 0),
              static_cast<MMRESULT>(MMSYSERR_NOTSUPPORTED));
    ASSERT_EQ(handheld::ActOnStackDevice(automation_, proto::kBtPair, kStereo), 0u);
    ASSERT_EQ(waveOutMessage(Output(1), WODM_BT_A2DP_STREAM, 1, 0),
              static_cast<MMRESULT>(MMSYSERR_NOERROR));
    handheld::StackStatus status;
    ASSERT_TRUE(handheld::QueryStackStatus(automation_, status));
    EXPECT_EQ(status.streamingTo, kStereo);
    // The test paired the headset but did not connect it, so a nonzero handle can come only from
    // the start message.
    EXPECT_NE(status.devices[0].aclHandle, 0) << "streaming connects the headset";
    ASSERT_EQ(waveOutMessage(Output(1), WODM_BT_A2DP_STREAM, 0, 0),
              static_cast<MMRESULT>(MMSYSERR_NOERROR));
    ASSERT_TRUE(handheld::QueryStackStatus(automation_, status));
    EXPECT_FALSE(status.streamingTo);
    // The fault plan makes the driver refuse.
    ASSERT_EQ(automation_.SetFault("bt", "a2dp", ERROR_GEN_FAILURE, 1), 0u);
    // The planned fault covers one call. This start uses it up, and the same start right after it
    // succeeds, which also shows that a refusal leaves nothing behind that blocks a retry.
    EXPECT_EQ(waveOutMessage(Output(1), WODM_BT_A2DP_STREAM, 1, 0),
              static_cast<MMRESULT>(MMSYSERR_ERROR));
    EXPECT_EQ(waveOutMessage(Output(1), WODM_BT_A2DP_STREAM, 1, 0),
              static_cast<MMRESULT>(MMSYSERR_NOERROR));
}

TEST_F(AudioOnDevice, GoodSoundsAreTakenAndRecordedInOrder) {
    // 1600 is the size of the samples in bytes: at 8000 frames a second and 2 bytes a frame that
    // is 1600 / 16000 s, the 100 ms expected below.
    const Bytes memory = wavetest::PcmImage(1, 8000, 16, 1600);  // 100 ms
    const Bytes file = wavetest::PcmImage(2, 22050, 8, 441);
    WriteDeviceFile("Sounds/chime.wav", file);
    ASSERT_TRUE(
        PlaySoundW(reinterpret_cast<LPCWSTR>(memory.data()), nullptr, SND_MEMORY | SND_ASYNC));
    ASSERT_TRUE(PlaySoundW(u"\\Sounds\\chime.wav", nullptr, SND_FILENAME | SND_NODEFAULT));
    // Neither SND_MEMORY nor SND_FILENAME is given, and the path differs in case from the file
    // written. The equal digests below prove that the same file was found.
    ASSERT_TRUE(PlaySoundW(u"\\sounds\\CHIME.WAV", nullptr, SND_SYNC));  // a file by default
    EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0)) << "stopping always works";

    const auto sounds = Sounds();
    // Four calls but three records: the stopping call with a null sound is not logged.
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0].size, memory.size());
    EXPECT_EQ(sounds[0].sha256, handheld::Sha256Hex(memory.data(), memory.size()));
    EXPECT_EQ(sounds[0].durationMs, 100u);
    EXPECT_EQ(sounds[0].channels, 1u);
    EXPECT_FALSE(sounds[0].heard) << "a device without a shown screen is silent";
    EXPECT_EQ(sounds[1].sha256, handheld::Sha256Hex(file.data(), file.size()));
    EXPECT_EQ(sounds[1].sampleRate, 22050u);
    EXPECT_EQ(sounds[1].bitsPerSample, 8u);
    // Not a strict comparison, because two sounds may start within the same millisecond.
    EXPECT_LE(sounds[0].timeMs, sounds[1].timeMs);
    EXPECT_EQ(sounds[2].sha256, sounds[1].sha256);
}

TEST_F(AudioOnDevice, DamagedImagesAndUnknownFlagsAreRefused) {
    const Bytes good = wavetest::PcmImage(1, 8000, 16, 100);
    // In memory the image is as long as its header says: damage inside that length is found,
    // and a header stating more than a sound may have is refused before anything is copied.
    Bytes dataPastEnd = good;
    // The length goes from 100 to 255, so the samples would end at 44 + 255 = 299 in an image of
    // 144 bytes.
    dataPastEnd[40] = 0xFF;  // the data chunk's length
    Bytes oversized = good;
    // The highest byte of the little-endian RIFF size, which makes the stated length about 2 GB.
    oversized[7] = 0x7F;
    Bytes notRiff = good;
    notRiff[0] = 'X';
    struct Case {
        const char* what;
        const Bytes* image;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {"data past the end", &dataPastEnd, SND_MEMORY, ERROR_INVALID_DATA},
        {"oversized header", &oversized, SND_MEMORY | SND_ASYNC, ERROR_INVALID_DATA},
        {"not RIFF", &notRiff, SND_MEMORY, ERROR_INVALID_DATA},
        {"looping", &good, SND_MEMORY | 0x0008, ERROR_INVALID_PARAMETER},
        {"memory and file", &good, SND_MEMORY | SND_FILENAME, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Cleared so that an error left by the previous case cannot pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(PlaySoundW(reinterpret_cast<LPCWSTR>(c.image->data()), nullptr, c.flags))
            << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // A file shorter than its header says is truncated.
    Bytes truncated = good;
    // Only a file can show this damage, since it has a size of its own: 134 bytes here against the
    // 144 its header states. In memory the header is the sole source of the length.
    truncated.resize(good.size() - 10);
    WriteDeviceFile("short.wav", truncated);
    EXPECT_FALSE(PlaySoundW(u"\\short.wav", nullptr, SND_FILENAME));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_FALSE(PlaySoundW(u"\\missing.wav", nullptr, SND_FILENAME));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A path that climbs above the device's root is refused. The error code is left open on
    // purpose of the check: only the refusal is asserted.
    EXPECT_FALSE(PlaySoundW(u"\\..\\..\\etc\\passwd", nullptr, SND_FILENAME));
    EXPECT_TRUE(Sounds().empty()) << "refused sounds are not recorded";
}

TEST_F(AudioOnDevice, TheHostHearsSoundsWhileTheScreenIsShown) {
    // A host without speakers still has SDL's silent audio device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const Bytes image = wavetest::PcmImage(1, 8000, 16, 800);  // 50 ms
    {
        // Host audio belongs to the connection that asked for it. This client lives in its own
        // block so that its destructor ends the connection between the two sounds, while
        // automation_ stays open to read the log.
        handheld::AutomationClient display;
        std::string error;
        ASSERT_TRUE(display.Connect(device_.root(), error)) << error;
        ASSERT_TRUE(handheld::SetHostAudio(display, true));
        ASSERT_TRUE(PlaySoundW(reinterpret_cast<LPCWSTR>(image.data()), nullptr, SND_MEMORY));
    }
    // The display's connection has ended: silent again.
    ASSERT_TRUE(
        PlaySoundW(reinterpret_cast<LPCWSTR>(image.data()), nullptr, SND_MEMORY | SND_ASYNC));
    const auto sounds = Sounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_TRUE(sounds[0].heard);
    EXPECT_FALSE(sounds[1].heard);
}

TEST_F(AudioOnDevice, PhoneServicesLibrarySwitchesTheSpeakerphoneThatWav1Toggles) {
    // The library is loaded by name from inside the device, so the built one is put in its Windows
    // folder first. A failed copy throws and fails the test.
    fs::copy_file(std::string(SONVANE_BINARY_DIR) + "/handheld/programs/ossvcs.dll",
                  device_.HostPath("Windows/ossvcs.dll"));
    HMODULE library = LoadLibraryW(PHONE_SERVICES_LIBRARY);
    ASSERT_NE(library, nullptr);
    // The functions are looked up by ordinal, which MAKEINTRESOURCE carries in the name argument.
    auto get = reinterpret_cast<PFN_GET_SPEAKERPHONE_MODE>(
        GetProcAddressW(library, MAKEINTRESOURCE(PHONE_SERVICES_GET_SPEAKERPHONE_ORDINAL)));
    auto set = reinterpret_cast<PFN_SET_SPEAKERPHONE_MODE>(
        GetProcAddressW(library, MAKEINTRESOURCE(PHONE_SERVICES_SET_SPEAKERPHONE_ORDINAL)));
    ASSERT_NE(get, nullptr);
    ASSERT_NE(set, nullptr);
    // Starts at a value other than the expected one, so a call that reports success without
    // writing is noticed.
    DWORD mode = 7;
    ASSERT_EQ(get(&mode), S_OK);
    EXPECT_EQ(mode, static_cast<DWORD>(SPEAKERPHONE_OFF));
    ASSERT_EQ(set(SPEAKERPHONE_ON), S_OK);
    bool on = false;
    // Asked over the automation connection, which shows that the device's own switch moved and not
    // just a value inside the library.
    ASSERT_TRUE(handheld::QuerySpeakerphone(automation_, on));
    EXPECT_TRUE(on);
    EXPECT_EQ(set(2), E_INVALIDARG);
    EXPECT_EQ(get(nullptr), E_INVALIDARG);
    ASSERT_EQ(automation_.SetFault("bt", "speakerphone", ERROR_NOT_READY, 1), 0u);
    EXPECT_EQ(set(SPEAKERPHONE_OFF), E_FAIL);
    ASSERT_EQ(get(&mode), S_OK);
    // The refused switch must leave the speakerphone on. mode still held the earlier off value, so
    // this also proves that it was read afresh.
    EXPECT_EQ(mode, static_cast<DWORD>(SPEAKERPHONE_ON));
    FreeLibrary(library);
}

}  // namespace
