// Whole unsigned numbers read from text, as the handheld command's arguments and the device's
// own files write them: decimal, or hexadecimal after 0x.
#include <ce/handheld.h>

#include <charconv>
#include <cstdint>

namespace ce {

bool ParseUnsigned(std::string_view text, uint32_t max, uint32_t& value) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n > max) {
        return false;
    }
    value = static_cast<uint32_t>(n);
    return true;
}

}  // namespace ce
