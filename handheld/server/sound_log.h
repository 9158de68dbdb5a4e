// The sounds the device has played, in order: when, which program, how long the image was, its
// format and its SHA-256 (the same digest `sha256sum` prints for the file it came from), and
// whether the host heard it. `handheld sounds` lists them.
#pragma once

#include "server/wave_image.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace handheld {

struct SoundRecord {
    std::chrono::system_clock::time_point time;
    std::u16string program;  // device path of the program that played it
    uint64_t size = 0;       // bytes of the image
    std::string sha256;      // 64 lower-case hexadecimal digits
    WaveImageFormat format;
    bool heard = false;  // played on the host's audio
};

class SoundLog {
  public:
    // The oldest records go once this many are kept; dropped() counts them.
    static constexpr size_t kMaxRecords = 10000;

    // Records a sound: its digest is taken of the image's bytes.
    void Add(std::chrono::system_clock::time_point time, std::u16string program,
             const uint8_t* image, const WaveImageFormat& format, bool heard);
    const std::deque<SoundRecord>& records() const { return records_; }
    uint64_t dropped() const { return dropped_; }

  private:
    std::deque<SoundRecord> records_;
    uint64_t dropped_ = 0;
};

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const uint8_t* bytes, size_t size);

}  // namespace handheld
