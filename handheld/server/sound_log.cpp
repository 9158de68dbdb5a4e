// SoundLog: a bounded list of records, digests through OpenSSL's SHA-256.
#include "server/sound_log.h"

#include <openssl/evp.h>

namespace handheld {

void SoundLog::Add(std::chrono::system_clock::time_point time, std::u16string program,
                   const uint8_t* image, const WaveImageFormat& format, bool heard) {
    // Making room before the append keeps the list at kMaxRecords at most; the oldest record goes
    // and is only counted.
    if (records_.size() == kMaxRecords) {
        records_.pop_front();
        ++dropped_;
    }
    records_.push_back({time, std::move(program), format.imageSize,
                        Sha256Hex(image, format.imageSize), format, heard});
}

std::string Sha256Hex(const uint8_t* bytes, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    static const uint8_t kNothing = 0;
    // For an empty input the digest gets a valid pointer even when bytes is null. A failed digest
    // yields an empty string.
    if (EVP_Digest(size == 0 ? &kNothing : bytes, size, digest, &length, EVP_sha256(), nullptr) !=
        1) {
        return {};
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3F becomes "3f", so a 32-byte digest gives 64 characters.
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 0xF];
    }
    return text;
}

}  // namespace handheld
