// The monitor's notification sounds: valid PCM wave files, short, audible, free of clicks,
// and different from each other.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Loads each listed sound from the build folder and checks it at three levels: its own format and
// loudness, its difference from the other sounds, and the parser's refusal of damaged copies.
// ReadBytes feeds ParseWave, which returns a Wave or sets the error text, and the tests work on
// the samples of that Wave. The parser is strict about structure but leaves format values such as
// the sample rate to the tests.
const std::string kSoundsDir = SONVANE_BINARY_DIR "/data/sounds/";
const char* const kSoundFiles[] = {"acr.wav", "asms.wav", "icc.wav", "icr.wav", "spka.wav"};

struct Wave {
    uint16_t format = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
    uint32_t sampleRate = 0, byteRate = 0;
    std::vector<int16_t> samples;
};

uint32_t U32(const std::string& b, size_t at) {
    // Little-endian. The top byte is widened to unsigned first, because 0x80 or more shifted by 24
    // does not fit an int. Bytes 22 56 00 00 (hex) give 0x5622 = 22050.
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8;
}

// Walks the RIFF chunks; the error names the first inconsistency.
std::optional<Wave> ParseWave(const std::string& bytes, std::string& error) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        error = "no RIFF/WAVE header";
        return std::nullopt;
    }
    // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
    if (U32(bytes, 4) != bytes.size() - 8) {
        error = "RIFF size does not match the file";
        return std::nullopt;
    }
    Wave w;
    bool haveFormat = false, haveData = false;
    for (size_t at = 12; at < bytes.size();) {
        if (bytes.size() - at < 8) {
            error = "truncated chunk header";
            return std::nullopt;
        }
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = U32(bytes, at + 4);
        // Subtracting from the file size, which the check above keeps from going below zero,
        // avoids adding an untrusted size to the position.
        if (size > bytes.size() - at - 8) {
            error = "chunk " + id + " runs past the end";
            return std::nullopt;
        }
        if (id == "fmt ") {
            if (size < 16) {
                error = "short fmt chunk";
                return std::nullopt;
            }
            w.format = U16(bytes, at + 8);
            w.channels = U16(bytes, at + 10);
            w.sampleRate = U32(bytes, at + 12);
            w.byteRate = U32(bytes, at + 16);
            w.blockAlign = U16(bytes, at + 20);
            w.bitsPerSample = U16(bytes, at + 22);
            haveFormat = true;
        } else if (id == "data") {
            // Samples are read two bytes at a time, so an odd size would leave half a sample.
            if (!haveFormat || size % 2 != 0) {
                error = "data before fmt or odd data size";
                return std::nullopt;
            }
            for (size_t i = 0; i < size; i += 2)
                w.samples.push_back(int16_t(U16(bytes, at + 8 + i)));
            haveData = true;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: a 5-byte chunk
        // advances by 8 + 5 + 1 = 14. Unknown chunks are skipped the same way.
        at += 8 + size + (size & 1);
    }
    if (!haveFormat || !haveData) {
        error = "fmt or data chunk missing";
        return std::nullopt;
    }
    return w;
}

// A file that cannot be opened gives an empty string, which ParseWave then reports as a missing
// header.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class SoundFile : public testing::TestWithParam<const char*> {};

TEST_P(SoundFile, IsShortAudiblePcm) {
    std::string error;
    const auto wave = ParseWave(ReadBytes(kSoundsDir + GetParam()), error);
    ASSERT_TRUE(wave) << error;
    EXPECT_EQ(wave->format, 1);  // PCM
    EXPECT_EQ(wave->channels, 1);
    EXPECT_EQ(wave->bitsPerSample, 16);
    EXPECT_EQ(wave->blockAlign, wave->channels * wave->bitsPerSample / 8);
    // For 16-bit mono at 22050 Hz this means 2 bytes per block and 44100 bytes per second.
    EXPECT_EQ(wave->byteRate, wave->sampleRate * wave->blockAlign);
    EXPECT_EQ(wave->sampleRate, 22050u);

    // Dividing the sample count by the rate gives seconds only because the sound is mono.
    const double seconds = double(wave->samples.size()) / wave->sampleRate;
    EXPECT_GT(seconds, 0.1);
    EXPECT_LE(seconds, 1.0);

    int peak = 0;
    for (int16_t s : wave->samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000) << "too quiet to notice";
    EXPECT_LT(peak, 32767) << "clipped";
    // Starting and ending near silence keeps the speaker from clicking.
    EXPECT_LT(std::abs(wave->samples.front()), 500);
    EXPECT_LT(std::abs(wave->samples.back()), 500);
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundFile, testing::ValuesIn(kSoundFiles));

// Zero crossings per second over the first 60 ms: a rough pitch of how each sound begins.
double OpeningPitch(const Wave& w) {
    // At 22050 Hz the window is 1323 samples; a shorter sound is used whole.
    const size_t n = std::min(w.samples.size(), size_t(w.sampleRate * 0.06));
    int crossings = 0;
    // A zero sample counts as positive, so touching zero from above is no crossing.
    for (size_t i = 1; i < n; ++i) crossings += (w.samples[i - 1] < 0) != (w.samples[i] < 0);
    // A full cycle crosses zero twice, hence the halving: 120 crossings in 0.06 s give 1000 cycles
    // per second.
    return crossings / 2.0 / (double(n) / w.sampleRate);
}

TEST(SoundFiles, AreDistinctByEar) {
    std::vector<Wave> waves;
    for (const char* name : kSoundFiles) {
        std::string error;
        auto w = ParseWave(ReadBytes(kSoundsDir + name), error);
        ASSERT_TRUE(w) << name << ": " << error;
        waves.push_back(*w);
    }
    // Starting b after a compares each pair once, ten pairs for five sounds.
    for (size_t a = 0; a < waves.size(); ++a)
        for (size_t b = a + 1; b < waves.size(); ++b) {
            SCOPED_TRACE(std::string(kSoundFiles[a]) + " and " + kSoundFiles[b]);
            const double lengthRatio = double(waves[a].samples.size()) / waves[b].samples.size();
            const double pitchRatio = OpeningPitch(waves[a]) / OpeningPitch(waves[b]);
            // Either clearly different in length or in the pitch they open with.
            EXPECT_TRUE(lengthRatio < 0.9 || lengthRatio > 1.1 || pitchRatio < 0.9 ||
                        pitchRatio > 1.1);
        }
}

TEST(SoundFiles, WaveParserRejectsBrokenHeaders) {
    const std::string good = ReadBytes(kSoundsDir + "acr.wav");
    // Keeps the offsets patched below inside the string.
    ASSERT_GT(good.size(), 44u);
    struct Case {
        const char* what;
        size_t offset;
        char value;
    };
    // Offset 41 is the second byte of the data size when a 16-byte fmt chunk comes first and data
    // follows it directly: 12 + 8 + 16 + 4 = 40 is where that size starts. The value 0x7F there
    // claims at least 32512 bytes.
    const Case cases[] = {{"RIFF tag", 0, 'X'},
                          {"RIFF size", 4, 0x01},
                          {"WAVE tag", 8, 'X'},
                          {"data size", 41, 0x7F}};
    for (const Case& c : cases) {
        // A fresh copy per case, so that each one carries a single fault.
        std::string bad = good;
        bad[c.offset] = c.value;
        std::string error;
        EXPECT_FALSE(ParseWave(bad, error)) << c.what;
    }
    std::string error;
    // One missing byte already contradicts the RIFF size, so the chunks are not even walked.
    EXPECT_FALSE(ParseWave(good.substr(0, good.size() - 1), error)) << "truncated";
}

}  // namespace
