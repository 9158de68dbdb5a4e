// OpenBrowserPage: reads at most kMaxPageBytes of a device file and converts it.
#include "browser_page.h"

#include <ce/files.h>
#include <ce/wstring.h>

#include <cstdio>

namespace handheld::programs {
namespace {

std::u16string FileNameOf(const std::u16string& path) {
    size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool ReadDeviceFile(const std::u16string& path, std::string& bytes) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    FILE* file = _wfopen(path.c_str(), u"rb");
    if (file == nullptr) return false;
    bytes.resize(kMaxPageBytes);
    // A short count is normal for a file below the limit, so ferror, not the count, tells a failed
    // read.
    size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    bytes.resize(got);
    return !failed;
}

}  // namespace

std::u16string DecodePageBytes(std::string_view bytes) {
    auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        bool little = bytes[0] == '\xFF';
        std::u16string text;
        // An odd last byte is dropped. After FF FE the bytes 41 00 give low 0x41 and high 0, the
        // letter A; after FE FF the same letter is stored as 00 41.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            auto low = static_cast<unsigned char>(bytes[little ? i : i + 1]);
            auto high = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
            text += static_cast<char16_t>(low | (high << 8));
        }
        return text;
    }
    if (starts("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return ce::FromUtf8(bytes);
}

HtmlText OpenBrowserPage(const std::u16string& address) {
    if (address.empty()) return HtmlText{u"Browser", u""};
    std::u16string path = address;
    if (path.rfind(u"file://", 0) == 0) path.erase(0, 7);
    std::string bytes;
    if (path.empty() || !ReadDeviceFile(path, bytes)) {
        return HtmlText{u"Browser", u"Cannot open " + address};
    }
    HtmlText page = HtmlToText(DecodePageBytes(bytes));
    if (page.title.empty()) page.title = FileNameOf(path);
    return page;
}

}  // namespace handheld::programs
