// The WAV images the device plays: a RIFF/WAVE image with one PCM format chunk and one data
// chunk. Checking an image never reads past the bytes it was given nor past the length its RIFF
// header states; an image whose header states more than it has, or more than a sound may have,
// is refused.
#pragma once

#include "protocol/catalogue.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace handheld {

// The most a sound image may state.
inline constexpr uint64_t kMaxWaveImageBytes = proto::kMaxSoundImage;

struct WaveImageFormat {
    uint16_t channels = 0;       // 1 or 2
    uint32_t sampleRate = 0;     // frames per second
    uint16_t bitsPerSample = 0;  // 8 or 16
    uint16_t blockAlign = 0;     // bytes per frame
    size_t dataOffset = 0;       // the samples, from the start of the image
    size_t dataSize = 0;
    size_t imageSize = 0;  // 8 + the RIFF size: the bytes that belong to the image
    uint32_t durationMs = 0;
};

// Checks the image of `size` bytes (bytes may be null when size is 0). False with a short
// reason when it is not a complete, well-formed PCM WAV image.
bool ParseWaveImage(const uint8_t* bytes, size_t size, WaveImageFormat& format, std::string& why);

}  // namespace handheld
