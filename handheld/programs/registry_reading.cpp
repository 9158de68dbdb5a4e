// Checked reads of single registry values.
#include "registry_reading.h"

#include <ce/registry.h>

#include <algorithm>

namespace handheld::programs {

std::optional<DWORD> ReadRegistryDword(HKEY key, const char16_t* name) {
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value)) {
        return std::nullopt;
    }
    return value;
}

std::u16string ReadRegistryText(HKEY key, const char16_t* name, size_t maxChars) {
    // One character more than allowed, so that a text that is too long is seen as such.
    std::u16string text(maxChars + 1, u'\0');
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(text.size() * sizeof(char16_t));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    text.resize(std::min<size_t>(size / sizeof(char16_t), text.size()));
    const size_t end = text.find(u'\0');
    if (end != std::u16string::npos) text.resize(end);
    return text.size() < maxChars ? text : std::u16string();
}

}  // namespace handheld::programs
