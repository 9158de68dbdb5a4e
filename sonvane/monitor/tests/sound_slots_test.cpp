// The sound slots: loading whole files, refusing what cannot be loaded (missing, beyond the
// slots, a header that claims more than the file), playing from memory and emptying.
#include "monitor_fixture.h"

#include "sound_slots.h"

#include "tests/support/wave_images.h"

#include <ce/wstring.h>

using namespace monitortest;

namespace {

class SoundSlots : public MonitorTest {
  protected:
    void TearDown() override {
        FreeSoundSlots();
        MonitorTest::TearDown();
    }
    void WriteSound(const std::u16string& path, const wavetest::Bytes& bytes) {
        WriteHostFile(path, std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(SoundSlots, ALoadedSlotPlaysItsWholeImage) {
    const wavetest::Bytes image = wavetest::PcmImage(1, 8000, 16, 300);
    WriteSound(u"\\a.wav", image);
    ASSERT_EQ(LoadSoundSlot(u"\\a.wav", SOUND_AUTO_ANSWER), 1);
    TakeLog();
    EXPECT_EQ(PlayKBSoundMem(SOUND_AUTO_ANSWER), 1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"PlayKBSoundMem(2)"});
    EXPECT_EQ(SoundSizesPlayed(), std::vector<uint64_t>{image.size()});
}

TEST_F(SoundSlots, AnEmptySlotLogsAndPlaysNothing) {
    TakeLog();
    EXPECT_EQ(PlayKBSoundMem(SOUND_AUTO_REJECT), 0);
    EXPECT_EQ(PlayKBSoundMem(SOUND_SLOT_COUNT), 0);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"PlayKBSoundMem(3)", "PlayKBSoundMem(5)"}));
    EXPECT_TRUE(SoundSizesPlayed().empty());
}

TEST_F(SoundSlots, WhatCannotBeLoadedIsRefused) {
    const wavetest::Bytes good = wavetest::PcmImage(1, 8000, 8, 100);
    WriteSound(u"\\good.wav", good);
    // The header says 1000 bytes more than the file holds; playing it would read past the slot.
    WriteSound(u"\\lying.wav",
               wavetest::Image({wavetest::FormatChunk({}), wavetest::Chunk("data", 10)}, 1000));
    WriteSound(u"\\tiny.wav", {'R', 'I', 'F'});
    WriteSound(u"\\empty.wav", {});

    EXPECT_EQ(LoadSoundSlot(u"\\good.wav", SOUND_SLOT_COUNT), 0);
    EXPECT_EQ(LoadSoundSlot(u"\\good.wav", -1), 0);
    ASSERT_EQ(LoadSoundSlot(u"\\good.wav", 0), 1);
    // A missing file leaves the slot as it was.
    EXPECT_EQ(LoadSoundSlot(u"\\missing.wav", 0), 0);
    EXPECT_EQ(PlayKBSoundMem(0), 1);
    for (const char16_t* bad : {u"\\lying.wav", u"\\tiny.wav", u"\\empty.wav"}) {
        ASSERT_EQ(LoadSoundSlot(u"\\good.wav", 1), 1);
        EXPECT_EQ(LoadSoundSlot(bad, 1), 0) << ce::ToUtf8(bad);
        EXPECT_EQ(PlayKBSoundMem(1), 0) << ce::ToUtf8(bad);  // the old sound is gone too
    }
    EXPECT_EQ(SoundSizesPlayed(), std::vector<uint64_t>{good.size()});
}

TEST_F(SoundSlots, FreeingEmptiesEverySlot) {
    WriteSound(u"\\a.wav", wavetest::PcmImage(1, 8000, 8, 50));
    for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot)
        ASSERT_EQ(LoadSoundSlot(u"\\a.wav", slot), 1);
    FreeSoundSlots();
    for (int slot = 0; slot < SOUND_SLOT_COUNT; ++slot) EXPECT_EQ(PlayKBSoundMem(slot), 0);
}

}  // namespace
