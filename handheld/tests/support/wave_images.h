// WAV images for tests, byte by byte: a format chunk with any field, chunks of any tag and size,
// and the RIFF header around them (with a length that may be made to lie), plus a complete PCM
// image of a given length.
#pragma once

#include <cstdint>
#include <vector>

namespace wavetest {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
inline void Put16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutTag(Bytes& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

struct Format {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    int blockAlign = -1;  // -1: channels * bits / 8
    uint32_t chunkSize = 16;
};

inline Bytes FormatChunk(const Format& f) {
    Bytes out;
    PutTag(out, "fmt ");
    Put32(out, f.chunkSize);
    uint16_t align = f.blockAlign < 0 ? static_cast<uint16_t>(f.channels * f.bits / 8)
                                      : static_cast<uint16_t>(f.blockAlign);
    Put16(out, f.tag);
    Put16(out, f.channels);
    Put32(out, f.rate);
    Put32(out, f.rate * align);
    Put16(out, align);
    Put16(out, f.bits);
    out.resize(8 + f.chunkSize, 0);
    return out;
}

inline Bytes Chunk(const char* tag, size_t size, bool pad = true) {
    Bytes out;
    PutTag(out, tag);
    Put32(out, static_cast<uint32_t>(size));
    out.resize(8 + size, 0x5A);
    if (pad && (size & 1)) out.push_back(0);
    return out;
}

// RIFF header + the chunks; riffExtra is added to the size the header states.
inline Bytes Image(const std::vector<Bytes>& chunks, int64_t riffExtra = 0) {
    size_t bodySize = 0;
    for (const Bytes& c : chunks) bodySize += c.size();
    Bytes out;
    PutTag(out, "RIFF");
    Put32(out, static_cast<uint32_t>(4 + static_cast<int64_t>(bodySize) + riffExtra));
    PutTag(out, "WAVE");
    for (const Bytes& c : chunks) {
        for (uint8_t b : c) out.push_back(b);
    }
    return out;
}

// A complete PCM image with dataBytes of samples (a rising ramp).
inline Bytes PcmImage(uint16_t channels, uint32_t rate, uint16_t bits, size_t dataBytes) {
    Bytes data = Chunk("data", dataBytes);
    for (size_t i = 0; i < dataBytes; ++i) data[8 + i] = static_cast<uint8_t>(i);
    return Image({FormatChunk({.channels = channels, .rate = rate, .bits = bits}), data});
}

}  // namespace wavetest
