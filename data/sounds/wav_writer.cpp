// RIFF/WAVE encoding of 16-bit mono PCM.
#include "wav_writer.h"

#include <cstdio>

namespace sounds {
namespace {

// Appends v low byte first, the order RIFF uses, whatever the byte order of the host: 0x1234 goes
// out as 34 12.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The parameter type accepts only arrays of five chars, so a literal must have exactly four
// characters; its closing zero is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, uint32_t sampleRate) {
    constexpr uint16_t kChannels = 1;
    constexpr uint16_t kBitsPerSample = 16;
    constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size()) * kBlockAlign;

    std::vector<uint8_t> out;
    // 44 is the header: 12 bytes of RIFF/WAVE, 24 of "fmt " and 8 of "data" tag and size. Two
    // samples make 44 + 4 = 48 bytes.
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    PutU32(out, 36 + dataBytes);  // everything after this field
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, kChannels);
    PutU32(out, sampleRate);
    PutU32(out, sampleRate * kBlockAlign);
    PutU16(out, kBlockAlign);
    PutU16(out, kBitsPerSample);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    // The cast keeps the two's complement bits, so -2 becomes 0xFFFE and is written as FE FF.
    for (int16_t s : samples) PutU16(out, static_cast<uint16_t>(s));
    return out;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t sampleRate) {
    const std::vector<uint8_t> image = EncodeWav(samples, sampleRate);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    // fclose comes first so that the file is closed even after a short write; its result also
    // reports buffered bytes that could not be flushed.
    return std::fclose(f) == 0 && written;
}

}  // namespace sounds
