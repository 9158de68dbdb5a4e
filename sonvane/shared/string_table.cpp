// Loading the strings file of the device language and looking texts up by key.
#include "string_table.h"

#include "debug_log.h"

#include <ce/files.h>
#include <ce/format.h>
#include <ce/system.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>

namespace {

// One result buffer per thread (see Lookup).
thread_local WCHAR t_lookupResult[STRINGS_RESULT_CHARS];

constexpr std::u16string_view kClosingTag = u"</i>";

}  // namespace

const WCHAR* StringsLanguageCode(BYTE primaryLanguage) {
    switch (primaryLanguage) {
        case 0x09:
        case 0x05:
            return u"en";
        case 0x07:
            return u"de";
        case 0x13:
            return u"nl";
        default:
            return nullptr;
    }
}

CStrings::~CStrings() {
    Release();
}

void CStrings::Load(const WCHAR* folder) {
    delete[] m_text;
    m_text = nullptr;
    m_length = 0;
    m_released = false;
    m_primaryLanguage = static_cast<BYTE>(GetSystemDefaultLangID() & 0xFF);
    if (folder == nullptr) folder = u"";

    const WCHAR* code = StringsLanguageCode(m_primaryLanguage);
    if (code != nullptr && ReadFile(ce::Format(STRINGS_LANGUAGE_FILE_FORMAT, folder, code).c_str()))
        return;
    ReadFile(ce::Format(STRINGS_DEFAULT_FILE_FORMAT, folder).c_str());
}

// Reads the whole file as UTF-16 and puts a zero character after it. A file of odd size ends
// with half a character, which is dropped; the text never reaches past what was read.
bool CStrings::ReadFile(const WCHAR* path) {
    FILE* file = _wfopen(path, u"rb");
    if (file == nullptr) return false;
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0) {
        fclose(file);
        return false;
    }
    size_t chars = static_cast<size_t>(size) / sizeof(WCHAR);
    WCHAR* text = new (std::nothrow) WCHAR[chars + 1];
    if (text == nullptr) {
        fclose(file);
        return false;
    }
    size_t read = fread(text, sizeof(WCHAR), chars, file);
    fclose(file);
    text[read] = 0;
    // Lookups treat the text as ending at its first zero character, as a C string search would.
    m_length = std::u16string_view(text, read).find(u'\0');
    if (m_length == std::u16string_view::npos) m_length = read;
    m_text = text;
    return true;
}

const WCHAR* CStrings::Lookup(const WCHAR* key, int maxChars) {
    WCHAR* result = t_lookupResult;
    std::memset(result, 0, sizeof(t_lookupResult));
    if (m_text == nullptr || key == nullptr) return result;

    // The opening tag includes the closing quote of the key, so "S4" never matches "S42". A tag
    // that does not fit the 512-character work area of the original lookup finds nothing.
    std::u16string tag = u"<i n=\"";
    tag += key;
    tag += u"\">";
    if (tag.size() >= STRINGS_RESULT_CHARS) return result;

    // Lookups run on every menu refresh over a file of a few hundred entries: a skipping search
    // keeps them well below the cost of the refresh itself.
    std::u16string_view text(m_text, m_length);
    auto found = std::search(text.begin(), text.end(),
                             std::boyer_moore_horspool_searcher(tag.begin(), tag.end()));
    if (found == text.end()) return result;
    text.remove_prefix(static_cast<size_t>(found - text.begin()) + tag.size());
    size_t count = text.find(kClosingTag);
    if (count == std::u16string_view::npos) count = text.size();

    size_t limit = maxChars < 0 ? 0 : static_cast<size_t>(maxChars);
    if (limit > STRINGS_RESULT_CHARS - 1) limit = STRINGS_RESULT_CHARS - 1;
    if (count > limit) count = limit;
    std::memcpy(result, text.data(), count * sizeof(WCHAR));
    return result;
}

void CStrings::Release() {
    if (m_released) return;
    m_released = true;
    DebugLog(u"CStrings terminating. System Language ID: [0x%X]",
             static_cast<unsigned>(m_primaryLanguage));
    delete[] m_text;
    m_text = nullptr;
    m_length = 0;
}
