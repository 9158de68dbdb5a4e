// Checking WAV images before they are played: good images of each kind are taken with their
// format and length, and every kind of damage is refused without reading past the image.
#include "server/wave_image.h"

#include "tests/support/wave_images.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using handheld::ParseWaveImage;
using handheld::WaveImageFormat;

using wavetest::Bytes;
using wavetest::Chunk;
using wavetest::Format;
using wavetest::FormatChunk;
using wavetest::Image;

// A heap copy of exactly the image's bytes, so that the address sanitizer catches any read past
// them.
WaveImageFormat Parse(const Bytes& image, bool& ok, std::string& why) {
    // At least one byte is allocated, though an empty image is handed over as a null pointer with
    // length 0, so the parser must not touch the pointer in that case.
    auto* copy = new uint8_t[image.size() ? image.size() : 1];
    if (!image.empty()) std::memcpy(copy, image.data(), image.size());
    WaveImageFormat format;
    ok = ParseWaveImage(image.empty() ? nullptr : copy, image.size(), format, why);
    // The format is returned after the bytes are gone, so it must hold values and offsets, not
    // pointers into the image.
    delete[] copy;
    return format;
}

TEST(WaveImage, GoodImagesGiveTheirFormatLengthAndDuration) {
    struct Case {
        const char* what;
        Bytes image;
        uint16_t channels, bits;
        uint32_t rate;
        size_t dataSize, dataOffset;
        uint32_t durationMs;
    };
    // Offsets count from the start of the image: 12 bytes of RIFF header, 24 of format chunk and 8
    // of data header give 44. With the list chunk it is 12 + (8 + 5 + 1 pad) + (8 + 18) + 8 = 60.
    // Durations are in whole milliseconds, rounded down: 4410 bytes at 22050 × 2 bytes a second
    // are 100 ms, while 3 bytes at 16000 a second are 0.
    const Case cases[] = {
        {"16-bit mono, 1 s", Image({FormatChunk({}), Chunk("data", 16000)}), 1, 16, 8000, 16000, 44,
         1000},
        {"8-bit stereo at 22050",
         Image({FormatChunk({.channels = 2, .rate = 22050, .bits = 8}), Chunk("data", 4410)}), 2, 8,
         22050, 4410, 44, 100},
        // Other chunks are skipped, odd ones with their pad byte; a longer format chunk is fine.
        {"with a list chunk",
         Image({Chunk("LIST", 5), FormatChunk({.chunkSize = 18}), Chunk("data", 3),
                Chunk("junk", 2)}),
         1, 16, 8000, 3, 12 + 14 + 26 + 8, 0},
        // The last chunk's pad byte may be missing.
        {"odd data without pad", Image({FormatChunk({}), Chunk("data", 7, false)}), 1, 16, 8000, 7,
         44, 0},
        {"no samples", Image({FormatChunk({}), Chunk("data", 0)}), 1, 16, 8000, 0, 44, 0},
    };
    for (const Case& c : cases) {
        bool ok = false;
        std::string why;
        WaveImageFormat f = Parse(c.image, ok, why);
        // Fatal, since the format's fields mean nothing after a refusal. The parser's reason is
        // printed with the case.
        ASSERT_TRUE(ok) << c.what << ": " << why;
        EXPECT_EQ(f.channels, c.channels) << c.what;
        EXPECT_EQ(f.bitsPerSample, c.bits) << c.what;
        EXPECT_EQ(f.sampleRate, c.rate) << c.what;
        EXPECT_EQ(f.dataSize, c.dataSize) << c.what;
        EXPECT_EQ(f.dataOffset, c.dataOffset) << c.what;
        // The whole image, including chunks after the samples, and not just the data.
        EXPECT_EQ(f.imageSize, c.image.size()) << c.what;
        EXPECT_EQ(f.durationMs, c.durationMs) << c.what;
    }
}

TEST(WaveImage, BytesAfterTheStatedLengthAreNotPartOfTheImage) {
    Bytes image = Image({FormatChunk({}), Chunk("data", 100)});
    const size_t stated = image.size();
    // The buffer grows to 194 bytes while the header goes on stating 144. The filler would make no
    // valid chunk, so a parser that walked on into it would refuse the image.
    image.resize(stated + 50, 0xEE);
    bool ok = false;
    std::string why;
    WaveImageFormat f = Parse(image, ok, why);
    ASSERT_TRUE(ok) << why;
    EXPECT_EQ(f.imageSize, stated);
}

TEST(WaveImage, DamagedImagesAreRefused) {
    const Bytes good = Image({FormatChunk({}), Chunk("data", 100)});
    Bytes truncated = good;
    // 143 bytes present against 144 stated: a single missing byte is enough.
    truncated.resize(good.size() - 1);
    Bytes oversized = good;
    // Together the two bytes make the size 0x7F0000F0. That exceeds the buffer as well as the
    // limit, and the reason expected below is the limit, so that check has to come before the one
    // for truncation.
    oversized[4] = 0xF0;  // the RIFF size
    oversized[7] = 0x7F;
    Bytes notWave = good;
    // Bytes 8 to 11 hold the form type. RIFF itself stays intact, so this reaches the second half
    // of the signature check.
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    Bytes cutHeader = Image({FormatChunk({}), Chunk("data", 10)});
    for (char c : {'L', 'I', 'S'}) cutHeader.push_back(static_cast<uint8_t>(c));
    // Counts the three added bytes into the RIFF size. Otherwise they would lie after the stated
    // length and be ignored, instead of being found as a chunk header with fewer than its 8 bytes.
    cutHeader[4] += 3;
    struct Case {
        const char* what;
        Bytes image;
        const char* why;  // the reason given
    };
    // The negative second argument lowers the stated size and leaves the bytes alone. With -60 the
    // header states 84 of 144 bytes, so a data chunk ending at 144 runs past the stated end though
    // the buffer holds it. Apart from the empty image and the size cases, a row breaks one rule
    // and keeps the rest valid, so that the check it names is the one reached.
    const Case cases[] = {
        {"empty", {}, "shorter than a RIFF header"},
        {"shorter than the RIFF header", Bytes(good.begin(), good.begin() + 11),
         "shorter than a RIFF header"},
        {"not a WAVE", notWave, "not a RIFF/WAVE image"},
        {"truncated", truncated, "its header states more bytes than it has (truncated)"},
        {"header states more than a sound may have", oversized,
         "its header states more than a sound may have"},
        {"header states less than itself", Image({}, -1),
         "its header states less than the header itself"},
        {"data chunk past the end", Image({FormatChunk({}), Chunk("data", 100)}, -60),
         "a chunk runs past the end of the image"},
        {"format chunk past the end",
         [] {
             Bytes b = Image({FormatChunk({})});
             // The size goes from 16 to 255, which from offset 20 would end at 275 in an image of
             // 36 bytes.
             b[16] = 0xFF;  // the format chunk's size
             return b;
         }(),
         "a chunk runs past the end of the image"},
        {"a chunk header cut off", cutHeader, "a chunk header is cut off"},
        {"no format", Image({Chunk("data", 10)}), "samples before their format"},
        {"no data", Image({FormatChunk({})}), "no data chunk"},
        {"two format chunks", Image({FormatChunk({}), FormatChunk({}), Chunk("data", 2)}),
         "two format chunks"},
        {"two data chunks", Image({FormatChunk({}), Chunk("data", 2), Chunk("data", 2)}),
         "two data chunks"},
        {"format too short", Image({FormatChunk({.chunkSize = 14}), Chunk("data", 2)}),
         "the format chunk is too short"},
        {"not PCM", Image({FormatChunk({.tag = 3}), Chunk("data", 2)}), "not PCM samples"},
        {"three channels", Image({FormatChunk({.channels = 3}), Chunk("data", 6)}),
         "not mono or stereo"},
        {"24 bits", Image({FormatChunk({.bits = 24}), Chunk("data", 6)}),
         "not 8 or 16 bits per sample"},
        {"rate 0", Image({FormatChunk({.rate = 0}), Chunk("data", 2)}),
         "a sample rate outside 1000..192000"},
        {"frame size wrong", Image({FormatChunk({.blockAlign = 4}), Chunk("data", 4)}),
         "the frame size does not match channels and bits"},
    };
    for (const Case& c : cases) {
        bool ok = true;
        std::string why;
        Parse(c.image, ok, why);
        EXPECT_FALSE(ok) << c.what;
        // The exact reason is compared, since a refusal alone could come from a different check
        // than the one the case is meant for.
        EXPECT_EQ(why, c.why) << c.what;
    }
}

}  // namespace
