// The server's Bluetooth stack on its own: the paired-device registry it writes (read back as a
// monitor reads it), the events each change pulses, the rules of the stack device's operations,
// the audio gateway and streaming, and the devices it starts with.
#include "server/bluetooth_stack.h"

#include "tests/support/scratch_folder.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>
#include <ce/registry.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using handheld::BluetoothStack;

// The twelve hex digits of an address, upper case and zero-padded, are also the name of the
// device's registry key, as kStereoKey spells out for this one.
constexpr uint64_t kStereo = 0x00A0C61E2F3B;  // hands-free and audio sink
constexpr uint64_t kMono = 0x0012A1B2C3D4;    // hands-free only
constexpr uint64_t kPhone = 0x001122334455;   // no audio service
// No test adds this address, so a call with it shows how an operation answers for a device the
// stack does not know.
constexpr uint64_t kNobody = 0x0000DEADBEEF;  // never around

// Builds an entry without checking it, so the tests can also make devices that AddDevice must
// refuse. The class and the authentication answer keep their defaults; a test that needs others
// sets them on the returned entry.
ce::BluetoothDeviceEntry EntryOf(uint64_t address, const char16_t* name,
                                 std::vector<std::u16string> services, bool paired = false) {
    ce::BluetoothDeviceEntry entry;
    entry.address = address;
    entry.name = name;
    entry.services = std::move(services);
    entry.paired = paired;
    return entry;
}

// Gives each test its own stack, fault plan, pulse record and empty scratch folder. The registry
// calls made by the stack and those made by the test meet in that folder, which is how a test can
// read back what the stack wrote.
class StackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        // The fixture's members, stack_ among them, are already constructed when SetUp runs. The
        // root is therefore in place before a test's first registry access, but not while stack_
        // is being built.
        ce::SetDeviceRoot(scratch_.path().string());
    }

    // Adds the three devices unpaired and in range, in this order. A failing ASSERT here ends only
    // this helper, not the test that called it.
    void AddAround() {
        ASSERT_EQ(stack_.AddDevice(EntryOf(kStereo, u"Stereo Headset",
                                           {ce::kHandsfreeServiceId, ce::kAudioSinkServiceId})),
                  0u);
        ASSERT_EQ(stack_.AddDevice(EntryOf(kMono, u"Car Kit", {ce::kHandsfreeServiceId})), 0u);
        ASSERT_EQ(stack_.AddDevice(EntryOf(kPhone, u"Phone", {})), 0u);
    }
    // Counts since pulses_ was last cleared, so tests either clear it first or compare the counts
    // before and after a step.
    size_t Pulses(const char16_t* event) const {
        return static_cast<size_t>(std::count(pulses_.begin(), pulses_.end(), event));
    }

    handheldtest::ScratchFolder scratch_{"bt-stack"};
    std::vector<std::u16string> pulses_;
    handheld::FaultPlan faults_;
    // The callback writes into pulses_ through this, so pulses_ is declared before stack_: it is
    // built earlier and destroyed later than the stack that reports to it.
    BluetoothStack stack_{BTH_CONNECTABLE, faults_,
                          [this](const std::u16string& name) { pulses_.push_back(name); }};
};

// ---- the paired-device registry
// ------------------------------------------------------------------

std::u16string Text(HKEY key, const char16_t* name, DWORD& type) {
    // Room for 256 units, but the size passed below is 512, because RegQueryValueExW counts bytes
    // and not characters.
    char16_t text[256] = {};
    DWORD size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS)
        << static_cast<int>(name[0]);
    // Texts are stored with their terminating zero.
    EXPECT_EQ(size % 2, 0u);
    // The returned size includes the terminator. For "Car Kit" it is 16 bytes: text[7] is the zero
    // and the returned string keeps the 7 units before it.
    EXPECT_EQ(text[size / 2 - 1], u'\0');
    return std::u16string(text, size / 2 - 1);
}

// Reads a DWORD value. The start value 0xDEAD is none of the numbers the tests expect, so a read
// that stored nothing cannot pass for an enabled flag of 0 or 1.
DWORD Number(HKEY key, const char16_t* name) {
    DWORD value = 0xDEAD, type = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    return value;
}

// Answers null instead of failing the test when the key cannot be opened, so the same helper
// proves both that a key exists and that it is gone. An opened key belongs to the caller, who
// closes it with RegCloseKey.
HKEY Open(const std::u16string& path) {
    HKEY key = nullptr;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS
               ? key
               : nullptr;
}

const std::u16string kStereoKey = u"software\\microsoft\\bluetooth\\device\\00A0C61E2F3B";

// Follows one key through its life: absent while the device is only around, written whole by Pair,
// changed in place by DisableService, and removed by Unpair.
TEST_F(StackTest, PairingWritesTheDeviceKeyAsTheMonitorReadsIt) {
    ce::BluetoothDeviceEntry entry =
        EntryOf(kStereo, u"Stereo Headset", {ce::kHandsfreeServiceId, ce::kAudioSinkServiceId});
    // EntryOf does not set the class, so it is parsed into the entry here, before AddDevice. The
    // same number must come back from the registry as a DWORD.
    ASSERT_TRUE(ce::ParseBluetoothClass("0x240404", entry.deviceClass));
    ASSERT_EQ(stack_.AddDevice(entry), 0u);
    EXPECT_EQ(Open(kStereoKey), nullptr) << "an unpaired device has no key";
    ASSERT_EQ(stack_.Pair(kStereo), 0u);

    HKEY device = Open(kStereoKey);
    ASSERT_NE(device, nullptr);
    DWORD type = 0;
    EXPECT_EQ(Text(device, u"name", type), u"Stereo Headset");
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(Number(device, u"class"), 0x240404u);
    // The services, by identifier without braces, in the order the device offers them.
    HKEY services = nullptr;
    ASSERT_EQ(RegOpenKeyExW(device, u"Services", 0, KEY_READ, &services), ERROR_SUCCESS);
    const std::u16string expected[][2] = {
        {u"0000111E-0000-1000-8000-00805F9B34FB", u"Handsfree"},
        {u"0000110B-0000-1000-8000-00805F9B34FB", u"Advanced Audio"},
    };
    // Runs one step past the two expected services. The third call must report that there are no
    // more items, which proves that nothing extra was written, and the break keeps expected[2]
    // from being read.
    for (DWORD i = 0; i < 3; ++i) {
        WCHAR name[64];
        // This is the buffer's capacity going in and the name's length without its zero coming
        // out, so it has to be set again for each call.
        DWORD chars = 64;
        LONG result = RegEnumKeyExW(services, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (i == 2) {
            EXPECT_EQ(result, ERROR_NO_MORE_ITEMS);
            break;
        }
        ASSERT_EQ(result, ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(name, chars), expected[i][0]);
        HKEY service = nullptr;
        // RegEnumKeyExW ends the name with a zero, so the buffer can be passed on as the subkey's
        // name.
        ASSERT_EQ(RegOpenKeyExW(services, name, 0, KEY_READ, &service), ERROR_SUCCESS);
        EXPECT_EQ(Text(service, u"name", type), expected[i][1]);
        EXPECT_EQ(Number(service, u"enabled"), 1u);
        RegCloseKey(service);
    }

    // The device is paired, so the change has to reach the registry at once. The service keeps its
    // subkey and only its enabled value turns from 1 to 0.
    ASSERT_EQ(stack_.DisableService(kStereo, ce::kAudioSinkServiceId), 0u);
    HKEY sink = Open(kStereoKey + u"\\Services\\0000110B-0000-1000-8000-00805F9B34FB");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(Number(sink, u"enabled"), 0u);
    RegCloseKey(sink);
    RegCloseKey(services);
    RegCloseKey(device);

    ASSERT_EQ(stack_.Unpair(kStereo), 0u);
    EXPECT_EQ(Open(kStereoKey), nullptr);
    // Unpair removes the key of this one device; the parent that holds all paired devices stays.
    EXPECT_NE(Open(u"software\\microsoft\\bluetooth\\device"), nullptr);
}

// Three refusals with three different errors: a known device out of range times out, an unknown
// address is not found, and with the radio off the service is not active.
TEST_F(StackTest, PairingNeedsTheRadioAndTheDeviceInRange) {
    AddAround();
    ASSERT_EQ(stack_.SetInRange(kStereo, false), 0u);
    EXPECT_EQ(stack_.Pair(kStereo), static_cast<uint32_t>(ERROR_TIMEOUT));
    EXPECT_EQ(stack_.Pair(kNobody), static_cast<uint32_t>(ERROR_NOT_FOUND));
    bool changed = false;
    ASSERT_EQ(stack_.SetRadioMode(BTH_POWER_OFF, changed), 0u);
    // The car kit is known and in range, so the radio is the only reason left for this refusal.
    EXPECT_EQ(stack_.Pair(kMono), static_cast<uint32_t>(ERROR_SERVICE_NOT_ACTIVE));
    EXPECT_EQ(Open(kStereoKey), nullptr);
    // A refused pairing leaves no trace: no key for the headset, no paired mark on the car kit and
    // no pairing pulse from any of the three attempts.
    EXPECT_FALSE(stack_.Find(kMono)->paired);
    EXPECT_EQ(Pulses(BTH_EVENT_PAIRING_CHANGE), 0u);
}

// ---- one pulse per change
// -------------------------------------------------------------------------

struct Step {
    // Names the step in a failure message, since the table runs in one loop.
    const char* what;
    // Runs on the stack as the step before left it, so the order of the table matters and a step
    // cannot be moved or dropped alone. The result must be 0 even where nothing changes: repeating
    // an operation is a success, not an error.
    std::function<uint32_t(BluetoothStack&)> run;
    size_t pairing;      // pulses of the pairing event this step owes
    size_t connections;  // pulses of the connections event
};

// Each row states what it owes to both events. "out of range" still owes a connections pulse after
// audio and streaming have ended, because the connection itself is still open. "back in range"
// owes none, since links do not return by themselves. The following "SCO opens" then makes a
// connection and an SCO link together, yet pulses once.
TEST_F(StackTest, EachChangePulsesItsEventOnceAndNoChangePulsesNothing) {
    AddAround();
    const Step steps[] = {
        {"pair", [](BluetoothStack& s) { return s.Pair(kStereo); }, 1, 0},
        {"pair again", [](BluetoothStack& s) { return s.Pair(kStereo); }, 0, 0},
        {"headset connects", [](BluetoothStack& s) { return s.HeadsetConnect(kStereo); }, 0, 1},
        {"connects again", [](BluetoothStack& s) { return s.HeadsetConnect(kStereo); }, 0, 0},
        {"SCO opens", [](BluetoothStack& s) { return s.OpenAudio(); }, 0, 1},
        {"SCO opens again", [](BluetoothStack& s) { return s.OpenAudio(); }, 0, 0},
        {"streaming starts", [](BluetoothStack& s) { return s.StartStreaming(); }, 0, 1},
        {"streaming starts again", [](BluetoothStack& s) { return s.StartStreaming(); }, 0, 0},
        // One step, two changes: the registry and the streaming that the service carried.
        {"sink disabled",
         [](BluetoothStack& s) { return s.DisableService(kStereo, ce::kAudioSinkServiceId); }, 1,
         1},
        {"sink disabled again",
         [](BluetoothStack& s) { return s.DisableService(kStereo, ce::kAudioSinkServiceId); }, 0,
         0},
        {"SCO closes", [](BluetoothStack& s) { return s.CloseAudio(); }, 0, 1},
        {"SCO closes with none open", [](BluetoothStack& s) { return s.CloseAudio(); }, 0, 0},
        {"stop without streaming", [](BluetoothStack& s) { return s.StopStreaming(); }, 0, 0},
        {"out of range", [](BluetoothStack& s) { return s.SetInRange(kStereo, false); }, 0, 1},
        {"out of range again", [](BluetoothStack& s) { return s.SetInRange(kStereo, false); }, 0,
         0},
        {"back in range", [](BluetoothStack& s) { return s.SetInRange(kStereo, true); }, 0, 0},
        {"SCO opens on a fresh link", [](BluetoothStack& s) { return s.OpenAudio(); }, 0, 1},
        // Unpairing drops the links too: one pulse of each.
        {"unpair", [](BluetoothStack& s) { return s.Unpair(kStereo); }, 1, 1},
        {"unpair again", [](BluetoothStack& s) { return s.Unpair(kStereo); }, 0, 0},
        {"disconnect without links", [](BluetoothStack& s) { return s.HeadsetDisconnect(kMono); },
         0, 0},
    };
    for (const Step& step : steps) {
        // Both counts are taken afresh before each step, so only the pulses of that step are
        // compared with its row.
        size_t pairing = Pulses(BTH_EVENT_PAIRING_CHANGE);
        size_t connections = Pulses(BTH_EVENT_CONNECTIONS_CHANGE);
        EXPECT_EQ(step.run(stack_), 0u) << step.what;
        EXPECT_EQ(Pulses(BTH_EVENT_PAIRING_CHANGE) - pairing, step.pairing) << step.what;
        EXPECT_EQ(Pulses(BTH_EVENT_CONNECTIONS_CHANGE) - connections, step.connections)
            << step.what;
    }
    // No step switches the radio, so its event must stay silent through the whole sequence.
    EXPECT_EQ(Pulses(BTH_EVENT_HARDWARE_CHANGE), 0u);
    EXPECT_TRUE(stack_.links().empty());
}

// Builds up three links and a stream over two devices, then switches the radio off and compares
// the complete list of pulses instead of counts.
TEST_F(StackTest, RadioOffDropsEveryLinkWithOnePulseOfEachEvent) {
    AddAround();
    ASSERT_EQ(stack_.Pair(kStereo), 0u);
    ASSERT_EQ(stack_.Pair(kMono), 0u);
    uint16_t handle = 0;
    // This connection is what makes OpenAudio choose the car kit; the headset also offers
    // hands-free and is paired, but has no link yet.
    ASSERT_EQ(stack_.CreateConnection(kMono, handle), 0u);
    // The headset was paired first, but the connected car kit comes first.
    ASSERT_EQ(stack_.OpenAudio(), 0u);
    EXPECT_EQ(stack_.scoWith(), kMono);
    ASSERT_EQ(stack_.StartStreaming(), 0u);
    // Streaming needs an audio sink, which only the headset has, so it goes there although the SCO
    // link is with the car kit.
    EXPECT_EQ(stack_.streamingTo(), kStereo);
    // The three are the car kit's connection, its SCO link, and the connection to the headset that
    // StartStreaming opened.
    EXPECT_EQ(stack_.links().size(), 3u);
    // Drops the pulses of the setup, so the list compared below holds only what switching off
    // causes.
    pulses_.clear();

    bool changed = false;
    ASSERT_EQ(stack_.SetRadioMode(BTH_POWER_OFF, changed), 0u);
    EXPECT_TRUE(changed);
    // Comparing the whole list fixes the order, hardware before connections, and shows one
    // connections pulse for three dropped links. It also shows no pairing pulse: the devices stay
    // paired while the radio is off.
    EXPECT_EQ(pulses_, (std::vector<std::u16string>{BTH_EVENT_HARDWARE_CHANGE,
                                                    BTH_EVENT_CONNECTIONS_CHANGE}));
    EXPECT_TRUE(stack_.links().empty());
    EXPECT_FALSE(stack_.streamingTo());
    // Off again, and on: only the radio changes.
    pulses_.clear();
    ASSERT_EQ(stack_.SetRadioMode(BTH_POWER_OFF, changed), 0u);
    ASSERT_EQ(stack_.SetRadioMode(BTH_DISCOVERABLE, changed), 0u);
    // Two calls, one pulse: the second "off" changes nothing, and turning discoverable has no
    // links to drop.
    EXPECT_EQ(pulses_, std::vector<std::u16string>{BTH_EVENT_HARDWARE_CHANGE});
}

// ---- the stack device's operations
// ------------------------------------------------------------------

struct DeviceCase {
    // Names the case in a failure message.
    const char* what;
    uint64_t address;
    // Brings a new stack, on which only the headset is around and unpaired, into the state the
    // case is about.
    std::function<void(BluetoothStack&)> arrange;
    uint32_t authenticate;  // code 21
    uint32_t connect;       // code 49
    uint32_t signal;        // code 59
};

// Read by column, the table gives the rules. Authentication and connecting do not ask for pairing,
// and answer a timeout for an unknown address just as for a device out of range. Reading the
// signal does ask for pairing, and answers "not found" without it. With the radio off all three
// give the same error, even for a paired device.
TEST_F(StackTest, StackDeviceOperationsAnswerByRadioRangePairingAndAuthentication) {
    auto nothing = [](BluetoothStack&) {};
    const DeviceCase cases[] = {
        {"paired, in range", kStereo, [](BluetoothStack& s) { s.Pair(kStereo); }, 0, 0, 0},
        {"in range, not paired", kStereo, nothing, 0, 0, ERROR_NOT_FOUND},
        {"paired, out of range", kStereo,
         [](BluetoothStack& s) {
             s.Pair(kStereo);
             s.SetInRange(kStereo, false);
         },
         ERROR_TIMEOUT, ERROR_TIMEOUT, ERROR_TIMEOUT},
        {"not around", kNobody, nothing, ERROR_TIMEOUT, ERROR_TIMEOUT, ERROR_NOT_FOUND},
        {"radio off", kStereo,
         [](BluetoothStack& s) {
             s.Pair(kStereo);
             bool changed;
             s.SetRadioMode(BTH_POWER_OFF, changed);
         },
         ERROR_SERVICE_NOT_ACTIVE, ERROR_SERVICE_NOT_ACTIVE, ERROR_SERVICE_NOT_ACTIVE},
    };
    for (const DeviceCase& c : cases) {
        // Each case gets its own stack, so no link or pairing in memory carries over from the case
        // before. Pulses are not looked at here, hence no callback.
        BluetoothStack stack(BTH_CONNECTABLE, faults_, nullptr);
        ASSERT_EQ(stack.AddDevice(EntryOf(kStereo, u"Stereo Headset", {ce::kAudioSinkServiceId})),
                  0u);
        c.arrange(stack);
        EXPECT_EQ(stack.Authenticate(c.address), c.authenticate) << c.what;
        uint16_t handle = 0;
        EXPECT_EQ(stack.CreateConnection(c.address, handle), c.connect) << c.what;
        // The handle starts at 0 and must still be 0 after a refusal, while a connection that was
        // made has a handle other than 0.
        EXPECT_EQ(handle != 0, c.connect == 0) << c.what;
        uint8_t signal = 0xFF;
        EXPECT_EQ(stack.ReadSignal(c.address, signal), c.signal) << c.what;
        // A successful read stores 0. Starting from 0xFF makes that visible, and shows that a
        // refused read does not store 0.
        EXPECT_EQ(signal == 0, c.signal == 0) << c.what;
        // Takes no address and depends on the radio alone, so the pairing and range of the case
        // make no difference.
        EXPECT_EQ(stack.PrepareConnection(), stack.radioOn() ? 0u : ERROR_SERVICE_NOT_ACTIVE);
        // The cases share one registry under the scratch folder, so the key a case wrote is taken
        // out before the next one runs.
        stack.Unpair(kStereo);
    }
}

TEST_F(StackTest, AuthenticationFailsOnlyForADeviceThatRefuses) {
    ce::BluetoothDeviceEntry refusing = EntryOf(kMono, u"Old Kit", {ce::kHandsfreeServiceId});
    // Entries accept authentication unless told otherwise; this is the one device in the tests
    // that refuses it.
    refusing.authSucceeds = false;
    ASSERT_EQ(stack_.AddDevice(refusing), 0u);
    EXPECT_EQ(stack_.Authenticate(kMono), static_cast<uint32_t>(ERROR_NOT_AUTHENTICATED));
    // It can still be connected and paired: authentication is asked separately.
    uint16_t handle = 0;
    EXPECT_EQ(stack_.CreateConnection(kMono, handle), 0u);
    EXPECT_EQ(stack_.Pair(kMono), 0u);
}

// Goes through the handles of one device: the same connection asked for twice, an SCO link with a
// handle of its own, and what ends when either is closed.
TEST_F(StackTest, ConnectionsHaveHandlesAndCloseWithWhatRunsOnThem) {
    AddAround();
    ASSERT_EQ(stack_.Pair(kStereo), 0u);
    uint16_t first = 0, again = 0;
    ASSERT_EQ(stack_.CreateConnection(kStereo, first), 0u);
    ASSERT_EQ(stack_.CreateConnection(kStereo, again), 0u);
    EXPECT_EQ(first, again) << "a connected device answers its existing connection";
    ASSERT_EQ(stack_.OpenAudio(), 0u);
    ASSERT_EQ(stack_.StartStreaming(), 0u);
    ASSERT_EQ(stack_.links().size(), 2u);
    // Taken as a copy, because the list changes below while the handle is still needed. The SCO
    // link is second, after the connection it runs on.
    const handheld::BluetoothLink sco = stack_.links()[1];
    EXPECT_TRUE(sco.sco);
    EXPECT_EQ(sco.address, kStereo);
    EXPECT_NE(sco.handle, first);

    // Closing the SCO link leaves the connection and the streaming.
    ASSERT_EQ(stack_.CloseConnection(sco.handle), 0u);
    EXPECT_EQ(stack_.links().size(), 1u);
    EXPECT_EQ(stack_.streamingTo(), kStereo);
    // A closed handle is no longer known, so closing it again is an error, unlike the repeated
    // operations by address that succeed without a change.
    EXPECT_EQ(stack_.CloseConnection(sco.handle), static_cast<uint32_t>(ERROR_INVALID_HANDLE));
    // Closing the connection ends the streaming on it.
    ASSERT_EQ(stack_.OpenAudio(), 0u);
    // The SCO link has just been opened again and the stream is still running, so this single
    // close has to end the connection, the SCO link and the streaming.
    ASSERT_EQ(stack_.CloseConnection(first), 0u);
    EXPECT_TRUE(stack_.links().empty());
    EXPECT_FALSE(stack_.streamingTo());
    EXPECT_FALSE(stack_.scoWith());
    // A new connection gets a new number.
    uint16_t next = 0;
    // The phone was never paired; a plain connection does not need it.
    ASSERT_EQ(stack_.CreateConnection(kPhone, next), 0u);
    EXPECT_NE(next, first);
    // The numbers of closed links are not handed out again here, so a program still holding an old
    // handle does not reach the new connection with it.
    EXPECT_NE(next, sco.handle);
}

// ---- the audio gateway and streaming -----------------------------------------------------------

TEST_F(StackTest, AudioGoesOnlyToAPairedDeviceInRangeWithTheServiceEnabled) {
    // Removes the reasons for a refusal one at a time: no pairing, no matching service, service
    // disabled, device out of range, and at last the radio off.
    AddAround();
    // Nobody paired.
    EXPECT_EQ(stack_.OpenAudio(), static_cast<uint32_t>(ERROR_NOT_FOUND));
    // Three devices are in range at this point, two of them with hands-free, but being around is
    // not enough.
    EXPECT_EQ(stack_.StartStreaming(), static_cast<uint32_t>(ERROR_NOT_FOUND));
    // The car kit has hands-free but no audio sink.
    ASSERT_EQ(stack_.Pair(kMono), 0u);
    EXPECT_EQ(stack_.StartStreaming(), static_cast<uint32_t>(ERROR_NOT_FOUND));
    ASSERT_EQ(stack_.OpenAudio(), 0u);
    EXPECT_EQ(stack_.scoWith(), kMono);
    ASSERT_EQ(stack_.CloseAudio(), 0u);
    // Its hands-free disabled, it no longer carries calls.
    ASSERT_EQ(stack_.DisableService(kMono, ce::kHandsfreeServiceId), 0u);
    // The car kit is still paired and in range. With the service disabled the answer is the same
    // as if there were no device at all.
    EXPECT_EQ(stack_.OpenAudio(), static_cast<uint32_t>(ERROR_NOT_FOUND));
    // The stereo headset out of range is no choice either.
    ASSERT_EQ(stack_.Pair(kStereo), 0u);
    ASSERT_EQ(stack_.SetInRange(kStereo, false), 0u);
    // The headset is out of range and the car kit has no sink, so no candidate is left. The same
    // call succeeds below once the headset is back.
    EXPECT_EQ(stack_.StartStreaming(), static_cast<uint32_t>(ERROR_NOT_FOUND));
    ASSERT_EQ(stack_.SetInRange(kStereo, true), 0u);
    ASSERT_EQ(stack_.StartStreaming(), 0u);
    EXPECT_EQ(stack_.streamingTo(), kStereo);
    // The car kit keeps the connection its SCO link needed; streaming connects the headset.
    ASSERT_EQ(stack_.links().size(), 2u);
    // Links are listed in the order they were opened. The car kit's connection outlived both
    // CloseAudio and the disabling of its service.
    EXPECT_EQ(stack_.links()[0].address, kMono);
    EXPECT_EQ(stack_.links()[1].address, kStereo);
    EXPECT_FALSE(stack_.links()[1].sco);
    // Stopping keeps the connection; the programs close it when they want.
    ASSERT_EQ(stack_.StopStreaming(), 0u);
    EXPECT_EQ(stack_.links().size(), 2u);
    bool changed = false;
    ASSERT_EQ(stack_.SetRadioMode(BTH_POWER_OFF, changed), 0u);
    // The headset is still paired with its sink enabled, so this error tells "radio off" apart
    // from the "not found" given when no device fits.
    EXPECT_EQ(stack_.StartStreaming(), static_cast<uint32_t>(ERROR_SERVICE_NOT_ACTIVE));
    EXPECT_EQ(stack_.OpenAudio(), static_cast<uint32_t>(ERROR_SERVICE_NOT_ACTIVE));
}

// Here the headset starts the connection. A known but unpaired one is denied, while an unknown
// address is not found.
TEST_F(StackTest, HeadsetConnectsOnlyToAPhoneItIsPairedWith) {
    AddAround();
    EXPECT_EQ(stack_.HeadsetConnect(kStereo), static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(stack_.HeadsetConnect(kNobody), static_cast<uint32_t>(ERROR_NOT_FOUND));
    ASSERT_EQ(stack_.Pair(kStereo), 0u);
    ASSERT_EQ(stack_.HeadsetConnect(kStereo), 0u);
    ASSERT_EQ(stack_.OpenAudio(), 0u);
    // Disconnecting by address closes the SCO link along with the connection, so nothing is left
    // in the list.
    ASSERT_EQ(stack_.HeadsetDisconnect(kStereo), 0u);
    EXPECT_TRUE(stack_.links().empty());
    EXPECT_FALSE(stack_.scoWith());
}

// The refused entries share address 1. That works only because a refused device leaves nothing
// behind; otherwise the next one would be reported as already existing.
TEST_F(StackTest, AddingRefusesDuplicatesBadDevicesAndTooMany) {
    AddAround();
    EXPECT_EQ(stack_.AddDevice(EntryOf(kStereo, u"Again", {})),
              static_cast<uint32_t>(ERROR_ALREADY_EXISTS));
    // This is 2 to the power of 48, the first number that no longer fits into twelve hex digits.
    EXPECT_EQ(stack_.AddDevice(EntryOf(0x1000000000000ull, u"Too wide", {})),
              static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(stack_.AddDevice(EntryOf(1, u"", {})),
              static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
    // Identifiers are taken only in the full upper-case form, which is also how they are written
    // as key names under Services.
    EXPECT_EQ(
        stack_.AddDevice(EntryOf(1, u"Lower-case id", {u"0000111e-0000-1000-8000-00805f9b34fb"})),
        static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(stack_.AddDevice(EntryOf(1, u"Bad id", {u"0000111E"})),
              static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
    // The address grows with the number of devices, so each filler is new: with three around, the
    // first is 0x103. A refused filler ends the test through ASSERT, so the loop cannot run on.
    while (stack_.devices().size() < ce::kMaxBluetoothDevices) {
        ASSERT_EQ(stack_.AddDevice(EntryOf(0x100 + stack_.devices().size(), u"Filler", {})), 0u);
    }
    // Address and name are well formed and new, so the full list is the only reason for this
    // refusal.
    EXPECT_EQ(stack_.AddDevice(EntryOf(2, u"One more", {})),
              static_cast<uint32_t>(ERROR_NOT_ENOUGH_MEMORY));
    // Adding a paired device writes its key and pulses the pairing event.
    BluetoothStack other(BTH_CONNECTABLE, faults_,
                         [this](const std::u16string& n) { pulses_.push_back(n); });
    // The second stack reports into the same record, which is emptied so that only its AddDevice
    // is compared.
    pulses_.clear();
    ASSERT_EQ(other.AddDevice(EntryOf(kMono, u"Car Kit", {ce::kHandsfreeServiceId}, true)), 0u);
    EXPECT_EQ(pulses_, std::vector<std::u16string>{BTH_EVENT_PAIRING_CHANGE});
    EXPECT_NE(Open(u"software\\microsoft\\bluetooth\\device\\0012A1B2C3D4"), nullptr);
}

// Two different errors: a known device that does not offer the service is a bad parameter, an
// unknown device is not found.
TEST_F(StackTest, DisablingAServiceTheDeviceLacksOrOfAnUnknownDeviceIsRefused) {
    AddAround();
    EXPECT_EQ(stack_.DisableService(kMono, ce::kAudioSinkServiceId),
              static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(stack_.DisableService(kNobody, ce::kAudioSinkServiceId),
              static_cast<uint32_t>(ERROR_NOT_FOUND));
    // Disabled while unpaired, the service is written disabled when the device pairs.
    ASSERT_EQ(stack_.DisableService(kStereo, ce::kHandsfreeServiceId), 0u);
    ASSERT_EQ(stack_.Pair(kStereo), 0u);
    HKEY hf = Open(kStereoKey + u"\\Services\\0000111E-0000-1000-8000-00805F9B34FB");
    ASSERT_NE(hf, nullptr);
    EXPECT_EQ(Number(hf, u"enabled"), 0u);
    RegCloseKey(hf);
}

// ---- the devices the stack starts with
// --------------------------------------------------------------

TEST_F(StackTest, StartsWithTheProfilesDevicesAndThoseTheRegistryHoldsPaired) {
    // Paired in an earlier run: the car kit (its hands-free since disabled) and a device the
    // profile does not list.
    {
        // This stack writes to the same registry and is gone at the end of the block, so what
        // stack_ learns about the earlier run can come only from the registry.
        BluetoothStack earlier(BTH_CONNECTABLE, faults_, nullptr);
        ASSERT_EQ(earlier.AddDevice(EntryOf(kMono, u"Car Kit", {ce::kHandsfreeServiceId}, true)),
                  0u);
        ASSERT_EQ(earlier.DisableService(kMono, ce::kHandsfreeServiceId), 0u);
        ASSERT_EQ(earlier.AddDevice(EntryOf(kPhone, u"Old Phone", {}, true)), 0u);
    }
    // The profile marks only the headset as paired. The car kit is listed unpaired, against what
    // the registry says, to show which of the two counts.
    const std::vector<ce::BluetoothDeviceEntry> profile = {
        EntryOf(kStereo, u"Stereo Headset", {ce::kHandsfreeServiceId, ce::kAudioSinkServiceId},
                true),
        EntryOf(kMono, u"Car Kit", {ce::kHandsfreeServiceId}),
    };
    stack_.LoadDevices(profile);
    // Loading pulses nothing, although it writes the headset's key; the starting state is not a
    // change.
    EXPECT_TRUE(pulses_.empty());
    // Two devices from the profile in its order, then the phone, which only the registry holds.
    ASSERT_EQ(stack_.devices().size(), 3u);
    EXPECT_EQ(stack_.devices()[0].address, kStereo);
    EXPECT_TRUE(stack_.devices()[0].paired);
    EXPECT_NE(Open(kStereoKey), nullptr) << "a profile device marked paired gets its key";
    EXPECT_EQ(stack_.devices()[1].address, kMono);
    // The registry wins over the profile: the car kit is paired, and its hands-free is still
    // disabled from the earlier run.
    EXPECT_TRUE(stack_.devices()[1].paired);
    EXPECT_FALSE(stack_.devices()[1].services[0].enabled);
    // Known only by its key, the phone gets its name from there. Nothing says that it is around,
    // so it starts out of range.
    const handheld::BluetoothDevice& old = stack_.devices()[2];
    EXPECT_EQ(old.address, kPhone);
    EXPECT_EQ(old.name, u"Old Phone");
    EXPECT_TRUE(old.paired);
    EXPECT_FALSE(old.inRange);
    // The car kit was paired first, so with the headset's hands-free the gateway picks the
    // headset: the car kit's is disabled.
    ASSERT_EQ(stack_.OpenAudio(), 0u);
    EXPECT_EQ(stack_.scoWith(), kStereo);
}

}  // namespace
