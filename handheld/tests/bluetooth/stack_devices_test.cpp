// The stack's stream devices as a program drives them: every "BTD0:" control code with the
// answers a monitor relies on (success, out of range, radio off, unpaired, short room and 122,
// short blocks, unknown codes), the audio gateway "BAG0:" and the speakerphone's "WAV1:".
#include "automation/automation_client.h"
#include "automation/stack_automation.h"
#include "client/bluetooth/stack_device_drivers.h"
#include "protocol/codec.h"
#include "tests/support/in_process_device.h"

#include <ce/bluetooth.h>
#include <ce/handheld.h>
#include <ce/wave.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// SetUp registers the first three in this order, and tests index Status().devices by it: [0] is
// kStereo, [1] is kLoner. kNobody is never added, so it stands for an address the stack has no
// entry for. Only kStereo is both paired and in range after SetUp, which is why the audio gateway,
// whose codes carry no address, has a single headset to choose.
constexpr uint64_t kStereo = 0x00A0C61E2F3B;  // hands-free and audio sink, paired
constexpr uint64_t kLoner = 0x0012A1B2C3D4;   // hands-free, in range, not paired
constexpr uint64_t kAway = 0x001122334455;    // paired, out of range
constexpr uint64_t kNobody = 0x0000DEADBEEF;  // not around

// The result of one DeviceIoControl as the monitor reads it: 0 or the last error.
DWORD Control(uint32_t device, DWORD code, void* in, DWORD inSize, void* out = nullptr,
              DWORD outSize = 0, DWORD* returned = nullptr) {
    // Cleared first, so that an error left by an earlier call can't be read as the answer of this
    // one.
    SetLastError(0);
    return ce::drivers::StackDeviceControl(device, code, in, inSize, out, outSize, returned)
               ? 0
               : GetLastError();
}

// The block carries both directions: no output buffer is passed, and answers are read back from
// the block the caller filled in. Passing a smaller size tests the length check while the memory
// behind it stays whole.
DWORD Btd(DWORD code, BTD_BLOCK& block, DWORD size = BTD_BLOCK_SIZE) {
    return Control(proto::kStackDevice, code, &block, size);
}

// The whole block is zeroed, not just the address, so an answer field that was never written reads
// as 0. The check that a failed connect leaves connection at 0 depends on this.
BTD_BLOCK AddressBlock(uint64_t address) {
    BTD_BLOCK block;
    std::memset(&block, 0, sizeof block);
    block.device.address = address;
    return block;
}

class StackDevices : public ::testing::Test {
  protected:
    // Runs against a new device for each test, so connections, faults and radio mode don't carry
    // over from one test to the next.
    void SetUp() override {
        ASSERT_TRUE(device_.ok()) << device_.error();
        std::string error;
        ASSERT_TRUE(automation_.Connect(device_.root(), error)) << error;
        Add(kStereo, {ce::kHandsfreeServiceId, ce::kAudioSinkServiceId}, true, true);
        Add(kLoner, {ce::kHandsfreeServiceId}, false, true);
        Add(kAway, {ce::kHandsfreeServiceId}, true, false);
    }
    // An ASSERT in a helper returns from the helper alone; the calling test runs on after a failed
    // Add. authSucceeds is apart from paired, so a device can be paired and in range and still
    // refuse to authenticate.
    void Add(uint64_t address, std::vector<std::u16string> services, bool paired, bool inRange,
             bool authSucceeds = true) {
        ce::BluetoothDeviceEntry entry;
        entry.address = address;
        entry.name = u"Device";
        entry.services = std::move(services);
        entry.paired = paired;
        entry.inRange = inRange;
        entry.authSucceeds = authSucceeds;
        ASSERT_EQ(handheld::AddStackDevice(automation_, entry), 0u);
    }
    void Radio(DWORD mode) { ASSERT_EQ(BthSetMode(mode), ERROR_SUCCESS); }
    // Asks again on each call over the automation connection, so it shows the state the device
    // holds and not what the driver told its caller. It uses EXPECT because ASSERT can't be used
    // in a function that returns a value.
    handheld::StackStatus Status() {
        handheld::StackStatus status;
        EXPECT_TRUE(handheld::QueryStackStatus(automation_, status));
        return status;
    }

    // Declared before automation_ and therefore destroyed after it: the connection goes away while
    // the device still exists.
    handheld::InProcessDevice device_;
    handheld::AutomationClient automation_;
};

// ---- "BTD0:"
// -------------------------------------------------------------------------------------

struct AddressCase {
    // Names the row in failure messages, since all rows share the same loop body.
    const char* what;
    uint64_t address;
    bool radioOff;
    // This and the next two are results as Control gives them: 0 for success, otherwise the last
    // error.
    DWORD signal;        // code 59
    DWORD authenticate;  // code 21
    DWORD connect;       // code 49
};

// The same address can fare differently by code: kLoner answers ERROR_NOT_FOUND for the signal,
// yet authenticates and connects. The wide address is kStereo with bit 48 set, 0x100A0C61E2F3B;
// its low 48 bits are a headset that would answer 0, so cutting the address down instead of
// refusing it would fail the row.
TEST_F(StackDevices, AddressCodesAnswerByRangePairingAndRadio) {
    const AddressCase cases[] = {
        {"paired, in range", kStereo, false, 0, 0, 0},
        {"in range, not paired", kLoner, false, ERROR_NOT_FOUND, 0, 0},
        {"paired, out of range", kAway, false, ERROR_TIMEOUT, ERROR_TIMEOUT, ERROR_TIMEOUT},
        {"not around", kNobody, false, ERROR_NOT_FOUND, ERROR_TIMEOUT, ERROR_TIMEOUT},
        {"address wider than 48 bits", kStereo | (1ull << 48), false, ERROR_INVALID_PARAMETER,
         ERROR_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
        {"radio off", kStereo, true, ERROR_SERVICE_NOT_ACTIVE, ERROR_SERVICE_NOT_ACTIVE,
         ERROR_SERVICE_NOT_ACTIVE},
    };
    for (const AddressCase& c : cases) {
        // Set for every row, so that no row depends on the mode the one before it left.
        Radio(c.radioOff ? BTH_POWER_OFF : BTH_CONNECTABLE);
        BTD_BLOCK block = AddressBlock(c.address);
        // A good reading here is 0, the same as a zeroed block, so a nonzero filler is needed to
        // tell a written 0 from an untouched byte.
        block.device.out.signal = 0xEE;
        EXPECT_EQ(Btd(IOCTL_BTD_READ_SIGNAL, block), c.signal) << c.what;
        // The signal byte is written only when the device answered.
        EXPECT_EQ(block.device.out.signal, c.signal == 0 ? 0 : 0xEE) << c.what;
        block = AddressBlock(c.address);
        EXPECT_EQ(Btd(IOCTL_BTD_AUTHENTICATE, block), c.authenticate) << c.what;
        block = AddressBlock(c.address);
        EXPECT_EQ(Btd(IOCTL_BTD_CREATE_CONNECTION, block), c.connect) << c.what;
        // Compares two truths: a handle is given exactly when the connect succeeded. For kAway
        // both sides are false, for kStereo with the radio on both are true.
        EXPECT_EQ(block.device.out.connection != 0, c.connect == 0) << c.what;
        EXPECT_EQ(block.device.address, c.address) << "inputs stay as the caller wrote them";
    }
}

TEST_F(StackDevices, ShortBlocksUnknownCodesAndARefusingHeadset) {
    BTD_BLOCK block = AddressBlock(kStereo);
    for (DWORD code :
         {IOCTL_BTD_READ_SIGNAL, IOCTL_BTD_PREPARE_CONNECTION, IOCTL_BTD_LIST_CONNECTIONS}) {
        // One byte short is already refused, and below a null block is refused even when the size
        // given with it is right.
        EXPECT_EQ(Btd(code, block, BTD_BLOCK_SIZE - 1), static_cast<DWORD>(ERROR_INVALID_PARAMETER))
            << code;
        EXPECT_EQ(Control(proto::kStackDevice, code, nullptr, BTD_BLOCK_SIZE),
                  static_cast<DWORD>(ERROR_INVALID_PARAMETER))
            << code;
    }
    // 22 and 60 directly follow the codes 21 and 59 that do exist. The block is valid and full
    // size, so the code alone is the reason for the refusal.
    for (DWORD code : {0u, 22u, 60u, 0x001D000Cu}) {
        EXPECT_EQ(Btd(code, block), static_cast<DWORD>(ERROR_INVALID_FUNCTION)) << code;
    }
    EXPECT_EQ(Btd(IOCTL_BTD_PREPARE_CONNECTION, block), 0u);
    // Paired and in range, so neither ERROR_TIMEOUT nor a missing entry can explain the failure;
    // only the refused authentication is left.
    Add(0x00000000ABCD, {ce::kHandsfreeServiceId}, true, true, false);
    block = AddressBlock(0x00000000ABCD);
    EXPECT_EQ(Btd(IOCTL_BTD_AUTHENTICATE, block), static_cast<DWORD>(ERROR_NOT_AUTHENTICATED));
    Radio(BTH_POWER_OFF);
    EXPECT_EQ(Btd(IOCTL_BTD_PREPARE_CONNECTION, block),
              static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
}

TEST_F(StackDevices, ConnectionsAreMadeListedAndClosedByHandle) {
    BTD_BLOCK block = AddressBlock(kStereo);
    ASSERT_EQ(Btd(IOCTL_BTD_CREATE_CONNECTION, block), 0u);
    const WORD stereo = block.device.out.connection;
    block = AddressBlock(kLoner);
    ASSERT_EQ(Btd(IOCTL_BTD_CREATE_CONNECTION, block), 0u);
    const WORD loner = block.device.out.connection;
    // Connecting kStereo again after kLoner shows that its first handle is found again, not merely
    // the latest one returned.
    block = AddressBlock(kStereo);
    ASSERT_EQ(Btd(IOCTL_BTD_CREATE_CONNECTION, block), 0u);
    EXPECT_EQ(block.device.out.connection, stereo) << "a connected device keeps its connection";

    // Code 41: the handles, at most as many as there is room for.
    WORD handles[5] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    std::memset(&block, 0, sizeof block);
    block.list.capacity = 5;
    block.list.array = handles;
    ASSERT_EQ(Btd(IOCTL_BTD_LIST_CONNECTION_HANDLES, block), 0u);
    EXPECT_EQ(block.listed.count, 2u);
    EXPECT_EQ(handles[0], stereo);
    EXPECT_EQ(handles[1], loner);
    EXPECT_EQ(handles[2], 0xAAAA);
    // Same two connections, room for one: the call succeeds with a count of 1 and the first
    // handle. This differs from IOCTL_BTD_LIST_CONNECTIONS, which fails when the room is too
    // small. Starting at handles + 2 leaves handles[3] as the guard just past the room.
    std::memset(&block, 0, sizeof block);
    block.list.capacity = 1;
    block.list.array = handles + 2;
    ASSERT_EQ(Btd(IOCTL_BTD_LIST_CONNECTION_HANDLES, block), 0u);
    EXPECT_EQ(block.listed.count, 1u);
    EXPECT_EQ(handles[2], stereo);
    EXPECT_EQ(handles[3], 0xAAAA) << "nothing is written past the room";
    std::memset(&block, 0, sizeof block);
    block.list.capacity = 3;  // room, but no array
    EXPECT_EQ(Btd(IOCTL_BTD_LIST_CONNECTION_HANDLES, block),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Code 51: by handle, once.
    std::memset(&block, 0, sizeof block);
    block.close.connection = loner;
    EXPECT_EQ(Btd(IOCTL_BTD_CLOSE_CONNECTION, block), 0u);
    EXPECT_EQ(Btd(IOCTL_BTD_CLOSE_CONNECTION, block), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Closing a connection doesn't remove the device: all three are still listed, kLoner with
    // handle 0 and kStereo with its handle unchanged.
    ASSERT_EQ(Status().devices.size(), 3u);
    EXPECT_EQ(Status().devices[0].aclHandle, stereo);
    EXPECT_EQ(Status().devices[1].aclHandle, 0);
}

TEST_F(StackDevices, ListOfConnectionsAsks122ForMoreRoomAndMarksTheScoLink) {
    BTD_BLOCK block = AddressBlock(kStereo);
    ASSERT_EQ(Btd(IOCTL_BTD_CREATE_CONNECTION, block), 0u);
    const WORD acl = block.device.out.connection;
    // The audio link becomes a second entry beside the connection to the same headset, so the list
    // below needs room for two.
    ASSERT_EQ(Control(proto::kAudioGateway, IOCTL_BAG_OPEN_AUDIO, nullptr, 0), 0u);

    BTD_CONNECTION entries[2];
    // Filling each byte with 0x5A makes an untouched 16-bit handle read 0x5A5A.
    std::memset(entries, 0x5A, sizeof entries);
    std::memset(&block, 0, sizeof block);
    block.list.capacity = 1;
    block.list.array = entries;
    EXPECT_EQ(Btd(IOCTL_BTD_LIST_CONNECTIONS, block),
              static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(block.listed.count, 2u) << "the count needed";
    EXPECT_EQ(entries[0].connection, 0x5A5A) << "nothing is written when the room is too small";

    // The failed call put the needed count into the block, so the block is built anew with
    // capacity 2 before asking again.
    std::memset(&block, 0, sizeof block);
    block.list.capacity = 2;
    block.list.array = entries;
    ASSERT_EQ(Btd(IOCTL_BTD_LIST_CONNECTIONS, block), 0u);
    ASSERT_EQ(block.listed.count, 2u);
    // The connection's bytes as a program reads them: handle, address low byte first, flags.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&entries[0]);
    // Reading raw bytes pins the layout itself: handle in bytes 0 and 1, address in 2 to 7.
    // 0x00A0C61E2F3B thus appears as 3B 2F 1E C6 A0 00.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, acl);
    EXPECT_EQ(std::vector<unsigned char>(bytes + 2, bytes + 8),
              (std::vector<unsigned char>{0x3B, 0x2F, 0x1E, 0xC6, 0xA0, 0x00}));
    EXPECT_EQ(entries[0].flags & BTD_LINK_SCO, 0u);
    EXPECT_EQ(BtdConnectionAddress(entries[1]), kStereo);
    EXPECT_EQ(entries[1].flags & BTD_LINK_SCO, static_cast<DWORD>(BTD_LINK_SCO));
    // Both entries carry the address of kStereo, so the flag and the separate handle are what tell
    // the two links apart.
    EXPECT_NE(entries[1].connection, acl);

    // With nothing connected the list is empty, and no room is needed.
    Radio(BTH_POWER_OFF);
    // Capacity 0 and a null array are accepted here because switching the radio off dropped both
    // links.
    std::memset(&block, 0, sizeof block);
    ASSERT_EQ(Btd(IOCTL_BTD_LIST_CONNECTIONS, block), 0u);
    EXPECT_EQ(block.listed.count, 0u);
}

// ---- "BAG0:" ------------------------------------------------------------------------------------

TEST_F(StackDevices, GatewayOpensTheScoLinkOnlyToAPairedHandsFreeInRange) {
    auto gateway = [](DWORD code) { return Control(proto::kAudioGateway, code, nullptr, 0); };
    // Closing with no link open succeeds: nothing to close.
    EXPECT_EQ(gateway(IOCTL_BAG_CLOSE_AUDIO), 0u);
    // With kStereo out of range no device qualifies: kLoner is in range but not paired, kAway is
    // paired but out of range.
    ASSERT_EQ(handheld::ActOnStackDevice(automation_, proto::kBtRangeOff, kStereo), 0u);
    EXPECT_EQ(gateway(IOCTL_BAG_OPEN_AUDIO), static_cast<DWORD>(ERROR_NOT_FOUND));
    ASSERT_EQ(handheld::ActOnStackDevice(automation_, proto::kBtRangeOn, kStereo), 0u);
    EXPECT_EQ(gateway(IOCTL_BAG_OPEN_AUDIO), 0u);
    EXPECT_EQ(Status().scoWith, kStereo);
    EXPECT_NE(Status().devices[0].scoHandle, 0);
    EXPECT_EQ(gateway(IOCTL_BAG_OPEN_AUDIO), 0u) << "an open link stays open";
    EXPECT_EQ(gateway(IOCTL_BAG_CLOSE_AUDIO), 0u);
    EXPECT_FALSE(Status().scoWith);
    EXPECT_EQ(gateway(7), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    // Last, because the gateway reports the radio being off with its own error, not the
    // ERROR_NOT_FOUND of having no headset.
    Radio(BTH_POWER_OFF);
    EXPECT_EQ(gateway(IOCTL_BAG_OPEN_AUDIO), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
}

// ---- "WAV1:" ------------------------------------------------------------------------------------

TEST_F(StackDevices, WaveMessageTogglesTheSpeakerphone) {
    WAV_DRIVER_MESSAGE message{0, WAVDM_TOGGLE_SPEAKERPHONE, 0, 0, 0};
    // MMSYSERR_NOERROR is 0, so out starts at another value to show that the driver wrote it.
    DWORD out = 0xDEAD, returned = 0;
    // Unlike the "BTD0:" calls, the message goes in through one buffer and its result comes back
    // in another, with the byte count in returned.
    auto toggle = [&](DWORD code, DWORD size) {
        return Control(proto::kSpeakerphoneWave, code, &message, size, &out, sizeof out, &returned);
    };
    EXPECT_FALSE(Status().speakerphone);
    ASSERT_EQ(toggle(IOCTL_WAV_MESSAGE, sizeof message), 0u);
    EXPECT_TRUE(Status().speakerphone);
    EXPECT_EQ(out, static_cast<DWORD>(MMSYSERR_NOERROR));
    EXPECT_EQ(returned, sizeof out);
    ASSERT_EQ(toggle(IOCTL_WAV_MESSAGE, sizeof message), 0u);
    EXPECT_FALSE(Status().speakerphone);

    EXPECT_EQ(toggle(IOCTL_WAV_MESSAGE, sizeof message - 1),
              static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(toggle(0x001D0010, sizeof message), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    // The control code is known again but the message inside it is not, which gives
    // ERROR_NOT_SUPPORTED; an unknown control code gives ERROR_INVALID_FUNCTION.
    message.message = 103;
    EXPECT_EQ(toggle(IOCTL_WAV_MESSAGE, sizeof message), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_FALSE(Status().speakerphone) << "refused messages switch nothing";
}

// ---- the fault plan
// ------------------------------------------------------------------------------

TEST_F(StackDevices, ArmedFaultsFailTheirOperationThenDisarm) {
    // The last argument is how many calls fail. With 1, the first signal read fails and the second
    // answers 0; with 0, as for "sco" below, each open fails until ClearFaults.
    ASSERT_EQ(automation_.SetFault("bt", "signal", ERROR_GEN_FAILURE, 1), 0u);
    ASSERT_EQ(automation_.SetFault("bt", "sco", ERROR_BUSY, 0), 0u);
    BTD_BLOCK block = AddressBlock(kStereo);
    EXPECT_EQ(Btd(IOCTL_BTD_READ_SIGNAL, block), static_cast<DWORD>(ERROR_GEN_FAILURE));
    EXPECT_EQ(Btd(IOCTL_BTD_READ_SIGNAL, block), 0u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Control(proto::kAudioGateway, IOCTL_BAG_OPEN_AUDIO, nullptr, 0),
                  static_cast<DWORD>(ERROR_BUSY));
    }
    // An injected failure must leave no half-made link behind, or the open after ClearFaults would
    // succeed merely by finding one.
    EXPECT_FALSE(Status().scoWith);
    ASSERT_EQ(automation_.ClearFaults("bt"), 0u);
    EXPECT_EQ(Control(proto::kAudioGateway, IOCTL_BAG_OPEN_AUDIO, nullptr, 0), 0u);
}

}  // namespace
