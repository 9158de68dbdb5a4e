// The records that programs hand to the Bluetooth stack and the wave devices, byte for byte:
// every field at the offset the device code fills and reads.
#include <ce/bluetooth.h>
#include <ce/wave.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

TEST(StackRecords, RequestBlockFieldsSitAtTheirOffsets) {
    EXPECT_EQ(sizeof(BTD_BLOCK), 32u);
    EXPECT_EQ(offsetof(BTD_BLOCK, device.address), 0u);
    EXPECT_EQ(offsetof(BTD_BLOCK, device.out.connection), 8u);
    EXPECT_EQ(offsetof(BTD_BLOCK, device.out.signal), 8u);
    EXPECT_EQ(offsetof(BTD_BLOCK, close.connection), 0u);
    EXPECT_EQ(offsetof(BTD_BLOCK, list.capacity), 0u);
    EXPECT_EQ(offsetof(BTD_BLOCK, list.array), 4u);
    EXPECT_EQ(offsetof(BTD_BLOCK, listed.count), 8u);
}

TEST(StackRecords, ConnectionEntryAndItsAddress) {
    EXPECT_EQ(sizeof(BTD_CONNECTION), 16u);
    EXPECT_EQ(offsetof(BTD_CONNECTION, connection), 0u);
    EXPECT_EQ(offsetof(BTD_CONNECTION, address), 2u);
    EXPECT_EQ(offsetof(BTD_CONNECTION, packetsPending), 8u);
    EXPECT_EQ(offsetof(BTD_CONNECTION, flags), 12u);
    // The address as the device code reads it: the lower 32 bits at 2, the upper 16 at 6.
    const unsigned char bytes[16] = {0x07, 0x00, 0x3B, 0x2F, 0x1E, 0xC6, 0xA0, 0x00,
                                     0,    0,    0,    0,    1,    0,    0,    0};
    BTD_CONNECTION entry;
    std::memcpy(&entry, bytes, sizeof entry);
    EXPECT_EQ(entry.connection, 7);
    EXPECT_EQ(BtdConnectionAddress(entry), 0x00A0C61E2F3Bull);
    EXPECT_EQ(entry.flags & BTD_LINK_SCO, static_cast<DWORD>(BTD_LINK_SCO));
}

TEST(StackRecords, WaveRecordsSitAtTheirOffsets) {
    EXPECT_EQ(sizeof(WAVEOUTCAPSW), 84u);
    EXPECT_EQ(offsetof(WAVEOUTCAPSW, szPname), 8u);
    EXPECT_EQ(offsetof(WAVEOUTCAPSW, dwFormats), 72u);
    EXPECT_EQ(offsetof(WAVEOUTCAPSW, wChannels), 76u);
    EXPECT_EQ(offsetof(WAVEOUTCAPSW, dwSupport), 80u);
    EXPECT_EQ(sizeof(WAV_DRIVER_MESSAGE), 20u);
    EXPECT_EQ(offsetof(WAV_DRIVER_MESSAGE, message), 4u);
    EXPECT_EQ(offsetof(WAV_DRIVER_MESSAGE, param2), 16u);
}

}  // namespace
