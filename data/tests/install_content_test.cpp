// The install keys and the help pages that the installation lays into a device.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened yields an empty string, so callers have to check the content.
// Binary mode keeps carriage returns, which the line ending check below depends on.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of one [section] of a .reg text, or empty when there is no such section.
std::string Section(const std::string& reg, const std::string& key) {
    // With the brackets and the newline in the search text, a longer key that merely starts with
    // this one does not match.
    const std::string header = "[" + key + "]\n";
    const size_t start = reg.find(header);
    if (start == std::string::npos) return "";
    const size_t body = start + header.size();
    // The newline in front of the next "[" is cut off. A blank line between sections therefore
    // leaves the last value its own newline, which the tests include in the text they look for.
    const size_t end = reg.find("\n[", body);
    return reg.substr(body, end == std::string::npos ? std::string::npos : end - body);
}

TEST(InstallKeys, ProductKeyNamesTheInstallFolder) {
    const std::string reg = ReadText(SONVANE_DATA_DIR "/registry/install.reg");
    // Searching backwards from position 0 can match only at the very start, so the signature must
    // be the first line.
    ASSERT_EQ(reg.rfind("REGEDIT4\n", 0), 0u);
    EXPECT_EQ(reg.find('\r'), std::string::npos);
    const std::string product = Section(reg, "HKEY_LOCAL_MACHINE\\Software\\Kavrel\\Sonvane");
    // Escaped backslashes, and no trailing one: the programs append "\" themselves.
    EXPECT_NE(product.find("\"InstallPath\"=\"\\\\Program Files\\\\Sonvane\"\n"), std::string::npos)
        << product;
}

TEST(InstallKeys, TodayItemIsRegistered) {
    const std::string reg = ReadText(SONVANE_DATA_DIR "/registry/install.reg");
    const std::string today =
        Section(reg, "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Today\\Items\\Sonvane");
    // Tells a missing section apart from one that lacks single values.
    ASSERT_FALSE(today.empty());
    for (const char* line : {"\"DLL\"=\"\\\\Program Files\\\\Sonvane\\\\Sonvane.dll\"\n",
                             "\"Enabled\"=dword:00000001\n", "\"Type\"=dword:00000004\n",
                             "\"Options\"=dword:00000000\n", "\"Flags\"=dword:00000000\n"})
        EXPECT_NE(today.find(line), std::string::npos) << line;
}

class HelpPage : public testing::TestWithParam<const char*> {};

TEST_P(HelpPage, IsSmallHtmlWithTitle) {
    const std::string html = ReadText(std::string(SONVANE_DATA_DIR "/help/") + GetParam());
    ASSERT_FALSE(html.empty());
    const size_t open = html.find("<title>"), close = html.find("</title>");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    // 7 is the length of "<title>"; a closing tag right at open + 7 would leave nothing between
    // the two.
    EXPECT_GT(close, open + 7) << "empty title";
    EXPECT_NE(html.find("</html>"), std::string::npos);
    EXPECT_LT(html.size(), 16000u);
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpPage, testing::Values("help.html", "about.html"));

}  // namespace
