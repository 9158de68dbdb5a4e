// The localized string table: every text shown to the user is looked up by key ("S42") in the
// strings file of the install folder that matches the device language.
//
// A strings file is UTF-16LE text; only its entries matter: <i n="KEY">text</i>. The text is
// taken literally (no entities, no trimming; line breaks stay).
#pragma once

#include <ce/types.h>

// The file names, made from the install folder (with its trailing backslash) and a language
// code, and the fallback used for every language.
inline constexpr WCHAR STRINGS_LANGUAGE_FILE_FORMAT[] = u"%sstrings\\strings.%s.xml";
inline constexpr WCHAR STRINGS_DEFAULT_FILE_FORMAT[] = u"%sstrings\\strings.def.xml";

// Size of the lookup result buffer, in characters; callers pass maxChars below it.
inline constexpr int STRINGS_RESULT_CHARS = 512;

// The two-letter code of the strings file tried first for a primary language (the low byte
// of the language identifier): "en" for 0x09 and 0x05, "de" for 0x07, "nl" for 0x13; null for
// any other language, which goes straight to the fallback file.
const WCHAR* StringsLanguageCode(BYTE primaryLanguage);

class CStrings {
  public:
    CStrings() = default;
    // Release at process end: logs the closing line and frees the text.
    ~CStrings();
    CStrings(const CStrings&) = delete;
    CStrings& operator=(const CStrings&) = delete;

    // Reads the strings file for the device language from folder (the install folder with its
    // trailing backslash), else the fallback file. When neither can be read every lookup gives
    // an empty text. Loading again replaces the text.
    void Load(const WCHAR* folder);

    // The text of key, cut to maxChars characters (at most 511), or an empty text when there is
    // no such entry. The first entry of a key wins; a text without its closing tag runs to the
    // end of the file. The returned buffer belongs to the calling thread and stays valid until
    // that thread's next lookup: the monitor looks up menu labels on several threads at once.
    const WCHAR* Lookup(const WCHAR* key, int maxChars);

    // Logs "CStrings terminating. System Language ID: [0x%X]" and frees the text. Also done by
    // the destructor; a second call does nothing.
    void Release();

    // The low byte of the language identifier found by Load.
    BYTE PrimaryLanguage() const { return m_primaryLanguage; }
    bool HasText() const { return m_text != nullptr; }

  private:
    bool ReadFile(const WCHAR* path);

    WCHAR* m_text = nullptr;  // the whole file and a terminating zero, or null
    size_t m_length = 0;      // characters before the first zero of the text
    BYTE m_primaryLanguage = 0;
    bool m_released = false;
};
