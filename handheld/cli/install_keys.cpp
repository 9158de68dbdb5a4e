// The install keys over an existing registry. The device's current values of the keys the
// install text names are exported and appended to the install text, so one import applies the
// install keys and then puts every existing value back, in a single transaction: an
// interrupted install never leaves the user's values overwritten.
#include "install_keys.h"

#include <ce/registry_text.h>

#include <algorithm>
#include <cctype>

namespace handheld {
namespace {

struct RootAlias {
    const char* brief;
    const char* full;
};
constexpr RootAlias kRootAliases[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE"},
    {"HKCU", "HKEY_CURRENT_USER"},
    {"HKCR", "HKEY_CLASSES_ROOT"},
    {"HKU", "HKEY_USERS"},
};

std::string NormalKey(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    const size_t slash = out.find('\\');
    const std::string root = out.substr(0, slash);
    for (const RootAlias& alias : kRootAliases) {
        if (root == alias.brief) return alias.full + out.substr(root.size());
    }
    return out;
}

// The lines of text without their line ends ("\n" or "\r\n").
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The key of a section header line "[KEY]" (leading blanks allowed); false for other lines.
bool SectionHeader(const std::string& line, std::string& key) {
    const size_t open = line.find_first_not_of(" \t");
    if (open == std::string::npos || line[open] != '[') return false;
    const size_t close = line.rfind(']');
    if (close == std::string::npos || close <= open) return false;
    key = line.substr(open + 1, close - open - 1);
    return true;
}

}  // namespace

std::vector<std::string> RegTextSectionKeys(const std::string& regText) {
    std::vector<std::string> keys;
    bool continued = false;
    for (const std::string& line : Lines(regText)) {
        std::string key;
        if (!continued && SectionHeader(line, key) && (key.empty() || key[0] != '-')) {
            std::string normal = NormalKey(key);
            if (std::find(keys.begin(), keys.end(), normal) == keys.end()) keys.push_back(normal);
        }
        continued = !line.empty() && line.back() == '\\';
    }
    return keys;
}

std::string RegTextSectionsOf(const std::string& exportedText,
                              const std::vector<std::string>& keys) {
    std::string out;
    bool keeping = false;
    bool continued = false;
    for (const std::string& line : Lines(exportedText)) {
        std::string key;
        if (!continued && SectionHeader(line, key)) {
            keeping = std::find(keys.begin(), keys.end(), NormalKey(key)) != keys.end();
        }
        if (keeping) out += line + "\n";
        continued = !line.empty() && line.back() == '\\';
    }
    return out;
}

bool ImportInstallKeys(const std::string& installText, std::string& error) {
    const std::vector<std::string> keys = RegTextSectionKeys(installText);
    const std::string exported = ce::RegExportText();
    if (exported.empty()) {
        error = "cannot read the device registry";
        return false;
    }
    std::string combined = installText;
    if (!combined.empty() && combined.back() != '\n') combined += "\n";
    combined += "\n" + RegTextSectionsOf(exported, keys);
    std::string importError;
    if (!ce::RegImportText(combined, importError)) {
        error = "cannot import the install keys: " + importError;
        return false;
    }
    return true;
}

}  // namespace handheld
