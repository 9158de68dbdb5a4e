// Device files, strings files and registry values for the deliverables' tests.
#include "support/device_files.h"

#include "registry_values.h"

#include <ce/registry.h>
#include <ce/wstring.h>

#include <fstream>
#include <iterator>

namespace sonvanetest {

// Gives tests access to the files and registry of a simulated device, using device paths as the
// product writes them. File calls go through one path conversion: backslashes become slashes and
// leading ones are dropped, so \Program Files\App becomes Program Files/App before the device maps
// it to a host path. The strings writer builds a complete language file on top of that. The
// registry readers wrap RegReadValue and return an empty optional when it fails.
std::filesystem::path HostPathOf(const handheld::InProcessDevice& device,
                                 const std::u16string& devicePath) {
    std::string relative = ce::ToUtf8(devicePath);
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    while (!relative.empty() && relative.front() == '/') relative.erase(0, 1);
    return device.HostPath(relative);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadDeviceFile(const handheld::InProcessDevice& device,
                           const std::u16string& devicePath) {
    std::ifstream in(HostPathOf(device, devicePath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteDeviceFile(const handheld::InProcessDevice& device, const std::u16string& devicePath,
                     const std::string& bytes) {
    const std::filesystem::path path = HostPathOf(device, devicePath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Puts the low byte first whatever the host's byte order: the letter A becomes 41 00.
std::string Utf16Bytes(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Used for the strings file and for expected values alike, so S07 gives text S07 in both places.
std::u16string KeyNamedText(const std::u16string& key) {
    return u"text " + key;
}

void WriteKeyNamedStrings(const handheld::InProcessDevice& device,
                          const std::u16string& installFolder) {
    std::u16string strings = u"<strings>\r\n";
    for (int key = 1; key <= 70; ++key) {
        // Keys below 10 get a leading zero, so the names run from S01 to S70.
        std::u16string name = key < 10 ? u"S0" : u"S";
        name += ce::FromUtf8(std::to_string(key));
        strings += u"<i n=\"" + name + u"\">" + KeyNamedText(name) + u"</i>\r\n";
    }
    strings += u"</strings>\r\n";
    WriteDeviceFile(device, installFolder + u"\\strings\\strings.en.xml", Utf16Bytes(strings));
}

std::optional<std::u16string> ReadRegText(HKEY root, const WCHAR* key, const WCHAR* name) {
    WCHAR text[300] = {};
    // The last character is held back from the read and stays zero, so the text ends even if the
    // stored value has no closing zero.
    if (!RegReadValue(root, key, name, REG_SZ, text, sizeof(text) - sizeof(WCHAR))) {
        return std::nullopt;
    }
    return std::u16string(text);
}

std::optional<DWORD> ReadRegDword(HKEY root, const WCHAR* key, const WCHAR* name) {
    DWORD value = 0;
    // A missing value or one of another type gives an empty optional, which keeps it apart from a
    // stored 0.
    if (!RegReadValue(root, key, name, REG_DWORD, &value, sizeof(value))) return std::nullopt;
    return value;
}

}  // namespace sonvanetest
