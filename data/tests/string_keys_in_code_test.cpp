// Every string-table key that the programs look up exists in the key list and in every strings
// file. The keys are found in the sources of sonvane/ themselves: each literal "S<number>", and
// the keys that are put together at run time from a "S%..." format at the places listed below.
#include "code_literals.h"
#include "strings_reading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using codeliterals::Literal;
using codeliterals::StringLiterals;
using stringsreading::ReadBytes;

const fs::path kSources = SONVANE_SOURCE_DIR "/sonvane";

// A key looked up in the code, and where.
struct KeyUse {
    std::string key;
    std::string where;  // file:line
};

// A place that makes keys from a format and a number, with the numbers it can make.
struct BuiltKeys {
    const char* file;  // below sonvane/
    const char* format;
    int first;
    int last;
};

// The number of settings, from the settings record, which fixes how many explanations exist.
int SettingsCount() {
    const std::string header = ReadBytes((kSources / "shared/settings_record.h").string());
    std::smatch match;
    if (!std::regex_search(header, match, std::regex(R"(SETTINGS_COUNT\s*=\s*(\d+))"))) return -1;
    return std::stoi(match[1]);
}

// The settings commands explain each switch with S53 onwards, one key per setting; the monitor
// labels the settings items with S06 to S19.
std::vector<BuiltKeys> KnownBuiltKeys() {
    return {{"main/settings_commands.cpp", "S%d", 53, 53 + SettingsCount() - 1},
            {"monitor/menu_builder.cpp", "S0%d", 6, 9},
            {"monitor/menu_builder.cpp", "S%d", 10, 6 + SettingsCount() - 1}};
}

struct Scan {
    std::vector<KeyUse> keys;
    std::vector<KeyUse> formats;  // key: the format text
};

bool IsKey(const std::string& text) {
    return std::regex_match(text, std::regex(R"(S\d+)"));
}

bool IsKeyFormat(const std::string& text) {
    return text.size() > 1 && text[0] == 'S' && text[1] == '%';
}

void ScanSource(const std::string& source, const std::string& name, Scan& scan) {
    for (const Literal& literal : StringLiterals(source)) {
        const std::string where = name + ":" + std::to_string(literal.line);
        if (IsKey(literal.text)) scan.keys.push_back({literal.text, where});
        if (IsKeyFormat(literal.text)) scan.formats.push_back({literal.text, where});
    }
}

// Every source of the deliverables; their tests look keys up on purpose (missing ones too).
Scan ScanSources() {
    Scan scan;
    for (auto it = fs::recursive_directory_iterator(kSources);
         it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && it->path().filename() == "tests") {
            it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        ScanSource(ReadBytes(it->path().string()),
                   fs::relative(it->path(), kSources).generic_string(), scan);
    }
    return scan;
}

// The keys the programs can look up: the literal ones and those of the known formats.
std::vector<KeyUse> UsedKeys(const Scan& scan) {
    std::vector<KeyUse> used = scan.keys;
    for (const BuiltKeys& built : KnownBuiltKeys()) {
        const std::string format = built.format;
        const size_t number = format.find("%d");
        for (int n = built.first; n <= built.last; ++n)
            used.push_back(
                {format.substr(0, number) + std::to_string(n) + format.substr(number + 2),
                 std::string(built.file) + " (built)"});
    }
    return used;
}

TEST(StringKeysInCode, ScannerSeesLiteralsAndNotComments) {
    const std::string source = R"src(
// ShowInfo(u"S90") in a comment is not a lookup
/* nor u"S91"
   here */
const char quote = '"'; int big = 1'000;
ShowError(u"S30"); Explain(L"S05");
auto page = R"(S92)"; auto raw = uR"x(S93)x";
swprintf(key, 8, u"S%d", n + 53);
Log(u"S3O text"); Lookup(u"S07x");
)src";
    Scan scan;
    ScanSource(source, "sample.cpp", scan);
    std::vector<std::string> keys;
    for (const KeyUse& use : scan.keys) keys.push_back(use.key + "@" + use.where);
    EXPECT_EQ(keys, (std::vector<std::string>{"S30@sample.cpp:6", "S05@sample.cpp:6",
                                              "S92@sample.cpp:7", "S93@sample.cpp:7"}));
    ASSERT_EQ(scan.formats.size(), 1u);
    EXPECT_EQ(scan.formats[0].key, "S%d");
    EXPECT_EQ(scan.formats[0].where, "sample.cpp:8");
}

TEST(StringKeysInCode, EveryKeyFormatIsAKnownPlace) {
    const Scan scan = ScanSources();
    // A key put together in a new place needs its numbers listed in KnownBuiltKeys.
    std::set<std::string> found;
    for (const KeyUse& format : scan.formats) {
        bool known = false;
        for (const BuiltKeys& built : KnownBuiltKeys()) {
            if (format.key == built.format &&
                format.where.rfind(std::string(built.file) + ":", 0) == 0)
                known = true;
        }
        EXPECT_TRUE(known) << "key format " << format.key << " at " << format.where;
        found.insert(format.where.substr(0, format.where.find(':')));
    }
    for (const BuiltKeys& built : KnownBuiltKeys()) {
        EXPECT_TRUE(found.count(built.file)) << "no key format left in " << built.file;
        EXPECT_GT(built.last, built.first) << built.file;
    }
}

TEST(StringKeysInCode, EveryUsedKeyIsListedAndInEveryStringsFile) {
    const Scan scan = ScanSources();
    // The deliverables show their message boxes by key; a scan that finds none read nothing.
    ASSERT_FALSE(scan.keys.empty()) << "no key found below " << kSources.string();

    std::set<std::string> listed;
    for (const auto& required : stringsreading::ReadRequiredKeys()) listed.insert(required.key);
    ASSERT_FALSE(listed.empty()) << "cannot read keys.txt";
    std::map<std::string, std::map<std::string, std::u16string>> files;
    for (const char* language : {"en", "de", "nl", "def"}) {
        files[language] = stringsreading::TextsOf(language);
        ASSERT_FALSE(files[language].empty()) << "cannot read strings." << language << ".xml";
    }
    for (const KeyUse& use : UsedKeys(scan)) {
        SCOPED_TRACE(use.key + " used at " + use.where);
        EXPECT_TRUE(listed.count(use.key)) << "missing from keys.txt";
        for (const auto& [language, texts] : files) {
            const auto entry = texts.find(use.key);
            EXPECT_TRUE(entry != texts.end() && !entry->second.empty())
                << "missing from strings." << language << ".xml";
        }
    }
}

}  // namespace
