// ParseWaveImage: the RIFF header, then the chunks inside the length it states, each checked to
// lie wholly inside that length before its body is looked at.
#include "server/wave_image.h"

#include <cstring>

namespace handheld {
namespace {

// Validates a WAV image and extracts its sample format, data position and duration. ParseWaveImage
// settles the image's end from the RIFF header, then walks the chunks up to it, handing the format
// chunk to ParseFormat and noting where the samples lie. The format must come before the data, and
// the caller's format is filled in only once the whole walk has succeeded.
constexpr size_t kRiffHeader = 12;
constexpr size_t kChunkHeader = 8;
constexpr size_t kPcmFormatBytes = 16;
constexpr uint16_t kPcmTag = 1;

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The array of 5 is a four-character literal with its terminator, which is not compared.
bool Tag(const uint8_t* p, const char (&tag)[5]) {
    return std::memcmp(p, tag, 4) == 0;
}

bool ParseFormat(const uint8_t* body, size_t size, WaveImageFormat& format, std::string& why) {
    // A longer chunk is accepted and its extra bytes are ignored.
    if (size < kPcmFormatBytes) {
        why = "the format chunk is too short";
        return false;
    }
    if (Le16(body) != kPcmTag) {
        why = "not PCM samples";
        return false;
    }
    format.channels = Le16(body + 2);
    format.sampleRate = Le32(body + 4);
    format.blockAlign = Le16(body + 12);
    format.bitsPerSample = Le16(body + 14);
    if (format.channels < 1 || format.channels > 2) {
        why = "not mono or stereo";
        return false;
    }
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) {
        why = "not 8 or 16 bits per sample";
        return false;
    }
    if (format.sampleRate < 1000 || format.sampleRate > 192000) {
        why = "a sample rate outside 1000..192000";
        return false;
    }
    // Stereo at 16 bits must give 2 * 16 / 8 = 4. The earlier checks on channels and bits make
    // this at least 1, so ParseWaveImage can divide by it.
    if (format.blockAlign != format.channels * format.bitsPerSample / 8) {
        why = "the frame size does not match channels and bits";
        return false;
    }
    return true;
}

}  // namespace

bool ParseWaveImage(const uint8_t* bytes, size_t size, WaveImageFormat& format, std::string& why) {
    WaveImageFormat parsed;
    if (size < kRiffHeader) {
        why = "shorter than a RIFF header";
        return false;
    }
    if (!Tag(bytes, "RIFF") || !Tag(bytes + 8, "WAVE")) {
        why = "not a RIFF/WAVE image";
        return false;
    }
    // The RIFF size leaves out the first 8 bytes. The sum is 64-bit because a size near the 32-bit
    // maximum would otherwise wrap to a small number.
    const uint64_t stated = uint64_t{Le32(bytes + 4)} + 8;
    if (stated > kMaxWaveImageBytes) {
        why = "its header states more than a sound may have";
        return false;
    }
    // Bytes beyond the stated length are allowed and ignored.
    if (stated > size) {
        why = "its header states more bytes than it has (truncated)";
        return false;
    }
    // Without this, end could lie before pos and the unsigned end - pos below would wrap.
    if (stated < kRiffHeader) {
        why = "its header states less than the header itself";
        return false;
    }
    const size_t end = static_cast<size_t>(stated);
    bool haveFormat = false;
    bool haveData = false;
    size_t pos = kRiffHeader;
    while (end - pos >= kChunkHeader) {
        const uint8_t* chunk = bytes + pos;
        const size_t length = Le32(chunk + 4);
        const size_t body = pos + kChunkHeader;
        // Compared by subtraction, since body + length could overflow a 32-bit size_t; the loop
        // condition guarantees body <= end.
        if (length > end - body) {
            why = "a chunk runs past the end of the image";
            return false;
        }
        if (Tag(chunk, "fmt ")) {
            if (haveFormat) {
                why = "two format chunks";
                return false;
            }
            if (!ParseFormat(bytes + body, length, parsed, why)) return false;
            haveFormat = true;
        } else if (Tag(chunk, "data")) {
            if (!haveFormat || haveData) {
                why = haveData ? "two data chunks" : "samples before their format";
                return false;
            }
            parsed.dataOffset = body;
            parsed.dataSize = length;
            haveData = true;
        }
        // Chunks of odd length are followed by a pad byte; the last one may go without.
        pos = body + length + (length & 1);
        // A missing final pad byte leaves pos at end + 1, so the loop must stop before end - pos
        // wraps.
        if (pos >= end) break;
    }
    if (pos < end) {
        why = "a chunk header is cut off";
        return false;
    }
    if (!haveFormat || !haveData) {
        why = haveFormat ? "no data chunk" : "no format chunk";
        return false;
    }
    parsed.imageSize = end;
    // A trailing partial frame is not counted. For example, 176400 bytes at 4 per frame are 44100
    // frames, which is 1000 ms at 44100 Hz.
    const uint64_t frames = parsed.dataSize / parsed.blockAlign;
    parsed.durationMs = static_cast<uint32_t>(frames * 1000 / parsed.sampleRate);
    format = parsed;
    why.clear();
    return true;
}

}  // namespace handheld
