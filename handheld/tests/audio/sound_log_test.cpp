// The record of sounds played: digests as sha256sum prints them, order, and the bound on how
// many are kept.
#include "server/sound_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using handheld::SoundLog;

// Checks the digest helper against known SHA-256 values, then overfills a log to see which records
// survive. The empty input comes with a null pointer, which is valid when the length is 0.
TEST(SoundLog, DigestIsTheSha256OfTheImage) {
    const std::string abc = "abc";
    EXPECT_EQ(handheld::Sha256Hex(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(handheld::Sha256Hex(nullptr, 0),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(SoundLog, KeepsSoundsInOrderUpToItsBound) {
    SoundLog log;
    const uint8_t image[4] = {1, 2, 3, 4};
    handheld::WaveImageFormat format;
    const auto start = std::chrono::system_clock::time_point{};
    // Runs two past the bound, so records 0 and 1 are pushed out. Time, size and the heard flag
    // all derive from i, which lets a surviving record be recognised.
    for (size_t i = 0; i < SoundLog::kMaxRecords + 2; ++i) {
        format.imageSize = 1 + i % 4;
        log.Add(start + std::chrono::milliseconds(i), u"\\Windows\\x.exe", image, format,
                i % 2 == 0);
    }
    ASSERT_EQ(log.records().size(), SoundLog::kMaxRecords);
    EXPECT_EQ(log.dropped(), 2u);
    // The oldest two went; the rest keep their order.
    EXPECT_EQ(log.records().front().time, start + std::chrono::milliseconds(2));
    EXPECT_EQ(log.records().back().time,
              start + std::chrono::milliseconds(SoundLog::kMaxRecords + 1));
    // The front is record 2: size 1 + 2 % 4 = 3, and heard because 2 is even. The digest covers
    // those 3 bytes, not the whole 4-byte array.
    EXPECT_EQ(log.records().front().size, 3u);
    EXPECT_EQ(log.records().front().sha256, handheld::Sha256Hex(image, 3));
    EXPECT_TRUE(log.records().front().heard);
    EXPECT_EQ(log.records().front().program, u"\\Windows\\x.exe");
}

}  // namespace
