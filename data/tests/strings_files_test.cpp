// The strings files: UTF-16LE, one well-formed entry for every required key of
// strings/keys.txt, texts within the length their place allows, real translations.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kStringsDir = SONVANE_DATA_DIR "/strings/";

struct RequiredKey {
    std::string key;
    size_t limit;
    bool spare;
};

std::vector<RequiredKey> ReadRequiredKeys() {
    std::ifstream in(kStringsDir + "keys.txt");
    std::vector<RequiredKey> keys;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        RequiredKey k;
        std::string where;
        fields >> k.key >> k.limit >> where;
        k.spare = where == "spare";
        keys.push_back(k);
    }
    return keys;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Decodes UTF-16LE; false on an odd byte count or a broken surrogate pair.
bool DecodeUtf16Le(const std::string& bytes, std::u16string& text) {
    if (bytes.size() % 2 != 0) return false;
    text.clear();
    for (size_t i = 0; i < bytes.size(); i += 2)
        text.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) out += c < 0x80 ? char(c) : '?';
    return out;
}

// Reads every entry the way the string table does: an opening tag <i n="KEY">, the text up
// to the closing tag. Structural faults are collected in problems.
struct Entries {
    std::map<std::string, std::u16string> texts;
    std::vector<std::string> problems;
};

Entries ParseEntries(const std::u16string& text) {
    Entries result;
    const std::u16string open = u"<i n=\"", close = u"</i>";
    size_t at = 0;
    while ((at = text.find(u"<i", at)) != std::u16string::npos) {
        if (text.compare(at, open.size(), open) != 0) {
            result.problems.push_back("tag not of the form <i n=\"KEY\"> at " + std::to_string(at));
            at += 2;
            continue;
        }
        const size_t keyStart = at + open.size();
        const size_t keyEnd = text.find(u"\">", keyStart);
        if (keyEnd == std::u16string::npos) {
            result.problems.push_back("unterminated key at " + std::to_string(at));
            break;
        }
        const std::string key = Narrow(text.substr(keyStart, keyEnd - keyStart));
        const size_t valueStart = keyEnd + 2;
        const size_t valueEnd = text.find(close, valueStart);
        const size_t nextOpen = text.find(u"<i", valueStart);
        if (valueEnd == std::u16string::npos ||
            (nextOpen != std::u16string::npos && nextOpen < valueEnd)) {
            result.problems.push_back(key + ": no closing tag before the next entry");
            at = valueStart;
            continue;
        }
        if (!result.texts.emplace(key, text.substr(valueStart, valueEnd - valueStart)).second)
            result.problems.push_back(key + ": appears twice (only the first is ever shown)");
        at = valueEnd + close.size();
    }
    return result;
}

class StringsFile : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        const std::string bytes = ReadBytes(kStringsDir + "strings." + GetParam() + ".xml");
        ASSERT_FALSE(bytes.empty()) << "missing strings." << GetParam() << ".xml";
        evenBytes = bytes.size() % 2 == 0;
        decoded = DecodeUtf16Le(bytes, text);
        if (decoded) entries = ParseEntries(text);
    }
    bool evenBytes = false;
    bool decoded = false;
    std::u16string text;
    Entries entries;
};

TEST_P(StringsFile, IsUtf16LittleEndianWithByteOrderMark) {
    EXPECT_TRUE(evenBytes);
    ASSERT_TRUE(decoded) << "odd byte count or broken surrogate pair";
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], u'\xFEFF');
    // A file saved as UTF-8 or big-endian by mistake would not show "<?xml" as UTF-16LE.
    EXPECT_EQ(text.find(u"<?xml"), 1u);
}

TEST_P(StringsFile, EntriesAreWellFormed) {
    ASSERT_TRUE(decoded);
    for (const std::string& problem : entries.problems) ADD_FAILURE() << problem;
    EXPECT_NE(text.find(u"</strings>"), std::u16string::npos);
}

TEST_P(StringsFile, HoldsEveryRequiredKeyWithinItsLimit) {
    ASSERT_TRUE(decoded);
    const std::vector<RequiredKey> keys = ReadRequiredKeys();
    for (const RequiredKey& k : keys) {
        SCOPED_TRACE(k.key);
        const auto entry = entries.texts.find(k.key);
        ASSERT_NE(entry, entries.texts.end()) << "missing";
        const std::u16string& value = entry->second;
        EXPECT_FALSE(value.empty());
        EXPECT_LE(value.size(), k.limit) << Narrow(value);
        // The table takes texts literally: an entity or a markup character would be shown as
        // typed, and surrounding blanks would shift centred labels.
        EXPECT_EQ(value.find_first_of(u"<>&\r\n\t"), std::u16string::npos) << Narrow(value);
        EXPECT_NE(value.front(), u' ');
        EXPECT_NE(value.back(), u' ');
    }
}

TEST_P(StringsFile, HoldsOnlyKnownKeys) {
    ASSERT_TRUE(decoded);
    std::map<std::string, bool> known;
    for (const RequiredKey& k : ReadRequiredKeys()) known[k.key] = true;
    for (const auto& [key, value] : entries.texts) EXPECT_TRUE(known.count(key)) << key;
}

TEST(RequiredKeys, ListEveryKeyFromS01ToS68Once) {
    std::vector<std::string> listed;
    for (const RequiredKey& k : ReadRequiredKeys()) listed.push_back(k.key);
    std::vector<std::string> expected;
    for (int n = 1; n <= 68; ++n) expected.push_back((n < 10 ? "S0" : "S") + std::to_string(n));
    EXPECT_EQ(listed, expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, StringsFile, testing::Values("en", "de", "nl", "def"));

std::map<std::string, std::u16string> TextsOf(const char* language) {
    std::u16string text;
    if (!DecodeUtf16Le(ReadBytes(kStringsDir + "strings." + language + ".xml"), text)) return {};
    return ParseEntries(text).texts;
}

TEST(StringsFiles, DefaultFileIsEnglish) {
    const auto english = TextsOf("en");
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(TextsOf("def"), english);
}

TEST(StringsFiles, GermanAndDutchAreTranslated) {
    const auto english = TextsOf("en");
    for (const char* language : {"de", "nl"}) {
        const auto translated = TextsOf(language);
        ASSERT_FALSE(translated.empty()) << language;
        // Product names stay ("Bluetooth", "Help" in Dutch); every message text and most
        // labels must differ from the English one.
        int same = 0;
        for (const RequiredKey& k : ReadRequiredKeys()) {
            const bool equal = translated.at(k.key) == english.at(k.key);
            if (k.limit == 255 && !k.spare) {
                EXPECT_FALSE(equal) << language << " " << k.key;
            }
            same += equal;
        }
        EXPECT_LE(same, 4) << language;
    }
}

TEST(StringsFiles, EntryParserFindsFaults) {
    // The checks above rely on this parser noticing broken files.
    const Entries broken = ParseEntries(
        u"<i n=\"S01\">open<i n=\"S02\">two</i><i n=\"S02\">again</i><i x=\"S03\">bad</i>");
    EXPECT_EQ(broken.problems.size(), 3u);
    EXPECT_EQ(broken.texts.at("S02"), u"two");

    std::u16string text;
    EXPECT_FALSE(DecodeUtf16Le(std::string("\x3c\x00\x3f", 3), text));
    EXPECT_FALSE(DecodeUtf16Le(std::string("\x00\xD8\x41\x00", 4), text));  // lone high surrogate
    EXPECT_TRUE(DecodeUtf16Le(std::string("\x3D\xD8\x00\xDE", 4), text));   // a valid pair
}

}  // namespace
