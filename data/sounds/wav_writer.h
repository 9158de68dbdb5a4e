// Writes 16-bit mono PCM samples as a RIFF/WAVE file, the form the monitor plays from memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sounds {

// Returns the complete file image: RIFF header, "fmt " chunk (PCM) and "data" chunk.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, uint32_t sampleRate);

// Writes the image to path; false when the file cannot be written completely.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t sampleRate);

}  // namespace sounds
