// The strings files: UTF-16LE, one well-formed entry for every required key of
// strings/keys.txt, texts within the length their place allows, real translations.
#include "strings_reading.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace stringsreading;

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
