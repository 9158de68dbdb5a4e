// ".reg" text: what each form of line stores, export then import giving back the same keys,
// types and bytes, and errors that name their line and change nothing.
#include "temp_device.h"

#include <ce/registry_text.h>
#include <ce/wstring.h>

namespace {

using RegistryText = TempDeviceTest;

// The text goes in through the importer, but the results are read with RegOpenKeyExW and
// RegQueryValueExW, so each line form is judged by the exact type and bytes it leaves in the
// registry.
TEST_F(RegistryText, ImportStoresEachForm) {
    // Two layers of escaping meet here: four backslashes in the C++ literal are two in the text,
    // and the importer turns those two into one. The text also mixes "\n" with "\r\n" line ends, a
    // long root name with the short HKCU, and splits one hex list over two lines with a trailing
    // backslash.
    const std::string text =
        "REGEDIT4\n"
        "\n"
        "; the product key\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Kavrel\\Sonvane]\n"
        "\"InstallPath\"=\"\\\\Program Files\\\\Sonvane\"\n"
        "\"Quote\"=\"say \\\"hi\\\"\"\n"
        "\"EnableDebug\"=dword:0000000f\n"
        "\"Blob\"=hex:01,02,\\\n"
        "  ff\n"
        "\"Multi\"=hex(7):61,00,00,00,00,00\n"
        "@=\"Grüße\"\n"
        "\r\n"
        "[HKCU\\ControlPanel\\Sounds\\RingTone0]\r\n"
        "\"Sound\"=\"\\\\Windows\\\\Ring.wav\"\r\n";
    std::string error;
    ASSERT_TRUE(ce::RegImportText(text, error)) << error;

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Kavrel\\Sonvane", 0, 0, &key),
              ERROR_SUCCESS);
    // Builds the bytes a quoted string must be stored as: each UTF-16 unit low byte first, then a
    // two-byte zero. For example "hi" becomes 68 00 69 00 00 00, so a missing terminator or
    // swapped bytes fail the comparison.
    auto utf16 = [](std::u16string s) {
        std::vector<BYTE> out;
        for (char16_t c : s) {
            out.push_back(static_cast<BYTE>(c & 0xff));
            out.push_back(static_cast<BYTE>(c >> 8));
        }
        out.push_back(0);
        out.push_back(0);
        return out;
    };
    struct Expected {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // The quoted forms gain a terminating zero, while the hex forms are stored byte for byte:
    // "Multi" has exactly the six bytes listed, typed 7 by the number in parentheses.
    // dword:0000000f is stored low byte first as 0f 00 00 00, and the @ line is the value with the
    // empty name.
    const std::vector<Expected> expected = {
        {u"InstallPath", REG_SZ, utf16(u"\\Program Files\\Sonvane")},
        {u"Quote", REG_SZ, utf16(u"say \"hi\"")},
        {u"EnableDebug", REG_DWORD, Bytes({0x0f, 0, 0, 0})},
        {u"Blob", REG_BINARY, Bytes({1, 2, 0xff})},
        {u"Multi", REG_MULTI_SZ, Bytes({0x61, 0, 0, 0, 0, 0})},
        {u"", REG_SZ, utf16(u"Grüße")},
    };
    for (const Expected& e : expected) {
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_EQ(Read(key, e.name, type, data), ERROR_SUCCESS);
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(data, e.data);
    }
    RegCloseKey(key);
    // The second section proves that a new [key] line moves the target for the values after it,
    // and that HKCU means HKEY_CURRENT_USER. The variable is reused, so the first handle has to be
    // closed before this call overwrites it.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0", 0, 0, &key),
              ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Read(key, u"Sound", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, utf16(u"\\Windows\\Ring.wav"));
    RegCloseKey(key);
}

TEST_F(RegistryText, DeletionLines) {
    std::string error;
    // Sets up what the second import works on: A\B with a subkey C that holds two values, and
    // A\Other without values.
    ASSERT_TRUE(
        ce::RegImportText("REGEDIT4\n[HKLM\\A\\B\\C]\n\"keep\"=dword:1\n\"drop\"=dword:2\n"
                          "[HKLM\\A\\Other]\n",
                          error))
        << error;
    // Removing A\B has to take its subkey C and the values in it along. The other deletions name
    // things that do not exist, a key NeverWas and two values under A\Other, and must count as
    // success rather than as errors.
    ASSERT_TRUE(
        ce::RegImportText("Windows Registry Editor Version 5.00\n"
                          "[-HKEY_LOCAL_MACHINE\\A\\B]\n"
                          "[-HKEY_LOCAL_MACHINE\\A\\NeverWas]\n"
                          "[HKEY_LOCAL_MACHINE\\A\\Other]\n\"drop\"=-\n\"neverwas\"=-\n",
                          error))
        << error;
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"A\\B", 0, 0, &key), ERROR_FILE_NOT_FOUND);
    // The sibling key survives both the removal of A\B and a section that holds nothing but
    // deletions.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"A\\Other", 0, 0, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryText, Utf16FilesAreRead) {
    const std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Wide]\r\n"
        u"\"Name\"=\"Ωmega\"\r\n";
    // The byte order mark FF FE tells the importer to read the rest as UTF-16 with the low byte
    // first, so the loop below has to write each unit in that order: U+03A9 goes out as A9 03.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    std::string error;
    ASSERT_TRUE(ce::RegImportText(bytes, error)) << error;
    HKEY key = nullptr;
    // The text spells the key "Wide" and the value "Name"; looking both up in lower case also
    // shows that the case of imported names does not matter.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"wide", 0, 0, &key), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Read(key, u"name", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, Bytes({0xA9, 0x03, 'm', 0, 'e', 0, 'g', 0, 'a', 0, 0, 0}));
    RegCloseKey(key);
    EXPECT_FALSE(ce::RegImportText(bytes + "x", error));  // an odd number of bytes
}

// Files as the registry editor writes them and as they are published: single-byte text of the
// system code page, a DOS end-of-file mark, numbers with leading zeros, a UTF-8 byte order mark.
TEST_F(RegistryText, FilesOfTheRegistryEditorImport) {
    // Encoding is chosen by content. Without a mark, E2 82 AC is valid UTF-8 and gives U+20AC,
    // while the first case is not valid UTF-8 and is read in the code page: byte 80 becomes U+20AC
    // (stored AC 20), 9F becomes U+0178 (78 01), and 81 stays U+0081. Numbers are limited by
    // value, not by digit count, so dword:000000001 is 1, and hex(00000003):001,0ff is type 3 with
    // the bytes 01 FF.
    const struct {
        const char* what;
        std::string text;
        std::vector<BYTE> stored;  // the value "v" of HKLM\Real after the import
    } cases[] = {
        {"REGEDIT4 in the system code page",
         "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Real]\r\n\"v\"=\"Caf\xE9 \x80 \x9F\x81\"\r\n",
         Bytes({'C',  0,    'a', 0, 'f',  0,    0xE9, 0, ' ', 0,
                0xAC, 0x20, ' ', 0, 0x78, 0x01, 0x81, 0, 0,   0})},
        {"a DOS end-of-file mark at the end",
         "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Real]\r\n\"v\"=dword:00000002\r\n\x1A",
         Bytes({2, 0, 0, 0})},
        {"a mark and line ends after it", "REGEDIT4\n[HKLM\\Real]\n\"v\"=dword:3\n\x1A\x1A\r\n",
         Bytes({3, 0, 0, 0})},
        {"a dword of nine digits", "REGEDIT4\n[HKLM\\Real]\n\"v\"=dword:000000001\n",
         Bytes({1, 0, 0, 0})},
        {"a dword with many leading zeros",
         "REGEDIT4\n[HKLM\\Real]\n\"v\"=dword:00000000000000000000ffffffff\n",
         Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {"a type and bytes with leading zeros",
         "REGEDIT4\n[HKLM\\Real]\n\"v\"=hex(00000003):001,0ff\n", Bytes({1, 0xFF})},
        {"UTF-8 with a byte order mark",
         "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n[HKLM\\Real]\n\"v\"=\"\xC3\xA9\"\n",
         Bytes({0xE9, 0, 0, 0})},
        {"UTF-8 without one", "REGEDIT4\n[HKLM\\Real]\n\"v\"=\"\xE2\x82\xAC\"\n",
         Bytes({0xAC, 0x20, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ASSERT_TRUE(ce::RegImportText(c.text, error)) << error;
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Real", 0, 0, &key), ERROR_SUCCESS);
        DWORD type = 0;
        std::vector<BYTE> data;
        // A plain EXPECT lets the case go on to close and delete its key after a mismatch, so the
        // following cases still get a fair run.
        EXPECT_EQ(Read(key, u"v", type, data), ERROR_SUCCESS);
        EXPECT_EQ(data, c.stored);
        RegCloseKey(key);
        // Each case writes the same value of the same key. Without this deletion, a case that
        // stored nothing would read what the case before it left behind.
        ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Real"), ERROR_SUCCESS);
    }
}

// The key name carries quotes, letters outside ASCII and a "]" of its own, so the importer must
// not end the name at the first bracket it meets.
TEST_F(RegistryText, ExportThenImportGivesBackTheSameTypesAndBytes) {
    // Values the text form has to carry as bytes as well as the plain ones.
    HKEY key = Create(u"Software\\Round \"Trip\"\\Ünïcode]Key");
    struct Case {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // The products are cut to a byte, so the data runs through low and high values: index 36 gives
    // 252, index 37 gives 259, which is stored as 3.
    std::vector<BYTE> many(100);
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<BYTE>(i * 7);
    // Many of these would change if written in the plain form. A quoted string gets a zero on
    // import, so "NoZero" would come back two bytes longer. "Odd" is half a character, "Surrogate"
    // is a lone U+D800 that UTF-8 cannot carry, and "Dword3" has three bytes where dword: stores
    // four. Such values have to travel as typed hex.
    const std::vector<Case> cases = {
        {u"", REG_SZ, Bytes({'d', 0, 0, 0})},
        {u"Plain", REG_SZ, Bytes({'a', 0, '\\', 0, '"', 0, 0xE9, 0, 0, 0})},
        {u"NoZero", REG_SZ, Bytes({'a', 0})},
        {u"Embedded", REG_SZ, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0})},
        {u"NewLine", REG_SZ, Bytes({'a', 0, '\n', 0, 0, 0})},
        {u"Surrogate", REG_SZ, Bytes({0x00, 0xD8, 0, 0})},
        {u"Odd", REG_SZ, Bytes({'a'})},
        {u"Empty", REG_SZ, {}},
        {u"Dword", REG_DWORD, Bytes({0x78, 0x56, 0x34, 0x12})},
        {u"Dword3", REG_DWORD, Bytes({1, 2, 3})},
        {u"Binary", REG_BINARY, many},
        {u"EmptyBinary", REG_BINARY, {}},
        {u"Expand", REG_EXPAND_SZ, Bytes({'%', 0, 0, 0})},
        {u"Big type", 0xFFFFFFFF, Bytes({9})},
        {u"Name \\ with \"quotes\"", REG_NONE, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.data(),
                                 static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);
    // A key without values has nothing but its [key] line to carry it through the text.
    RegCloseKey(Create(u"Software\\Empty Key"));
    DWORD atRoot = 3;
    // This value sits directly on a root key, so the export must cover the roots themselves as
    // well as the keys below them.
    ASSERT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"AtRoot", 0, REG_DWORD,
                             reinterpret_cast<BYTE*>(&atRoot), 4),
              ERROR_SUCCESS);

    const std::string exported = ce::RegExportText();
    // Searching backwards from position 0 can match at the very start and nowhere else, which
    // makes this a "starts with" test.
    ASSERT_EQ(exported.rfind("REGEDIT4\n", 0), 0u);

    // A fresh device gets the text.
    TearDown();
    // SetUp makes a new directory and overwrites root_, so the first device has to be removed
    // before this call. The framework's own TearDown then cleans up the second one.
    SetUp();
    std::string error;
    ASSERT_TRUE(ce::RegImportText(exported, error)) << error << "\n" << exported;
    // Equal text from both devices also covers what is not read back below, such as AtRoot in
    // HKEY_CURRENT_USER, and shows that the order of keys and values is stable.
    EXPECT_EQ(ce::RegExportText(), exported);

    ASSERT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Round \"Trip\"\\Ünïcode]Key", 0, 0, &key),
        ERROR_SUCCESS);
    for (const Case& c : cases) {
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_EQ(Read(key, c.name, type, data), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.data);
    }
    // Same order of values as they were made.
    WCHAR name[64];
    DWORD chars = 64;
    // Index 0 is the default value, which was set first, so "Plain" has to be at index 1.
    ASSERT_EQ(RegEnumValueW(key, 1, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Plain");
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Empty Key", 0, 0, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

// The registry's limits hold in the import too: the error names the line and the limit, and
// nothing of the text is applied.
TEST_F(RegistryText, LimitsNameTheLineAndImportNothing) {
    // Gives a path of n names, counted below the root key: levels(3) is K\L\L. The result for 0 is
    // still one name.
    auto levels = [](size_t n) {
        std::string path = "K";
        for (size_t i = 1; i < n; ++i) path += "\\L";
        return path;
    };
    // Line 2 would create HKLM\A if anything were applied.
    const std::string head = "REGEDIT4\n[HKLM\\A]\n";
    // A string takes two bytes per character plus two for its zero, so 524288 characters need
    // 1048578 bytes and pass the limit of 1048576 although the characters alone would just fit.
    // The 5000-level path has to end in the same message as the one with 513.
    const struct {
        const char* what;
        std::string text;
        std::string error;
    } cases[] = {
        {"a key name of 256 characters", head + "[HKLM\\" + std::string(256, 'k') + "]\n",
         "line 3: key name longer than 255 characters"},
        {"513 levels", head + "[HKLM\\" + levels(513) + "]\n",
         "line 3: key deeper than 512 levels"},
        {"5000 levels", head + "[HKLM\\" + levels(5000) + "]\n",
         "line 3: key deeper than 512 levels"},
        {"a control character in a key name", head + "[HKLM\\A\\B\x07]\n",
         "line 3: key name holds the character U+0007"},
        {"a value name of 16384 characters", head + "\"" + std::string(16384, 'n') + "\"=dword:1\n",
         "line 3: value name longer than 16383 characters"},
        {"text of more than a megabyte", head + "\"v\"=\"" + std::string(524288, 'x') + "\"\n",
         "line 3: value larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(ce::RegImportText(c.text, error));
        // The whole message is compared here, so a change of wording or of a limit has to be made
        // in this table as well.
        EXPECT_EQ(error, c.error);
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"A", 0, 0, &key), ERROR_FILE_NOT_FOUND);
    }
    // Right at every limit the text imports.
    const std::string deepest = levels(511) + "\\" + std::string(255, 'k');
    // 511 short names and one of 255 characters make exactly 512 levels. The string of 524287
    // characters takes 1048574 bytes plus 2 for the zero, which is exactly 1048576.
    const std::string atLimits = "REGEDIT4\n[HKLM\\" + deepest + "]\n\"" + std::string(16383, 'n') +
                                 "\"=\"" + std::string(524287, 'x') + "\"\n";
    std::string error;
    ASSERT_TRUE(ce::RegImportText(atLimits, error)) << error;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, ce::FromUtf8(deepest).c_str(), 0, 0, &key),
              ERROR_SUCCESS);
    DWORD size = 0;
    // With no data buffer the call reports the size alone, which is enough to see that the largest
    // value arrived whole.
    EXPECT_EQ(RegQueryValueExW(key, std::u16string(16383, u'n').c_str(), nullptr, nullptr, nullptr,
                               &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 1u << 20);
    RegCloseKey(key);
}

TEST_F(RegistryText, ErrorsNameTheLineAndChangeNothing) {
    struct Case {
        std::string text;
        std::string error;  // the start of the expected message
    };
    const Case cases[] = {
        {"", "line 1:"},
        {"[HKLM\\A]\n", "line 1: expected the header"},
        {"REGEDIT4\n\"a\"=dword:1\n", "line 2: value before any [key]"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=dword:123456789\n", "line 3:"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=dword:xyz\n", "line 3:"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=hex:01,0g\n", "line 3:"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=hex:01,\\\n 02,\\\n 123\n", "line 3:"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=\"unterminated\n", "line 3: missing closing"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=\"C:\\Windows\"\n", "line 3: unknown escape"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=\"x\" trailing\n", "line 3: unexpected text"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\" dword:1\n", "line 3: expected '='"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=qword:1\n", "line 3:"},
        {"REGEDIT4\n[HKEY_NOWHERE\\A]\n", "line 2: unknown root key"},
        {"REGEDIT4\n[HKLM\\A\n", "line 2: expected ']'"},
        {"REGEDIT4\n[-HKLM]\n", "line 2: a root key cannot be deleted"},
        {"REGEDIT4\n[-HKLM\\A]\n\"a\"=dword:1\n", "line 3: value under a deleted key"},
        {"REGEDIT4\n[HKLM\\A]\n\"\"=dword:1\n", "line 3: use @"},
        {"REGEDIT4\n[HKLM\\A]\n\n\ngarbage\n", "line 5:"},
        // What stands where the reading stopped is named.
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=\"x\" trailing\n",
         "line 3: unexpected text after the value, found 't'"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=dword:x\n",
         "line 3: expected a hexadecimal number, found 'x'"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=dword:100000000\n",
         "line 3: hexadecimal number 100000000 is larger than FFFFFFFF"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=hex:1,100\n",
         "line 3: hexadecimal number 100 is larger than FF"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=\"C:\\x\"\n",
         "line 3: unknown escape: a backslash before 'x'"},
        {"REGEDIT4\n[HKLM\\A]\n\"a\"=\"\\\xC3\xA9\"\n",
         "line 3: unknown escape: a backslash before U+00E9"},
        {"REGEDIT4\n[HKLM\\A]\n\x1A\n\"a\"=dword:1\n",
         "line 3: expected [key], \"name\"=, @= or a ; comment, found U+001A"},
        {"REGEDIT5\n", "line 1: expected the header REGEDIT4, found '5'"},
        {std::string("R\0E\0G\0", 6), "line 1: expected the header REGEDIT4, found U+0000"},
        {"\xEF\xBB\xBFREGEDIT4\n[HKLM\\A]\n\"a\"=\"Caf\xE9\"\n", "line 3: byte 0xE9 is not UTF-8"},
        {std::string("\xFF\xFE[\0\n\0x", 7), "line 2: the UTF-16 text ends in half a character"},
        {std::string("\xFF\xFE\n\0\x00\xD8", 6), "line 2: unpaired surrogate U+D800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case starts with a line that would create a key if anything were applied.
        std::string error;
        EXPECT_FALSE(ce::RegImportText(c.text, error));
        // Position 0 makes this a prefix match, so the table can give just the start of a message.
        // The string is new in each round, so a message from an earlier case cannot satisfy it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    // A good first half is not applied when the second half fails.
    std::string error;
    EXPECT_FALSE(ce::RegImportText(
        "REGEDIT4\n[HKLM\\Half]\n\"a\"=dword:1\n[HKLM\\Half\\B]\n\"b\"=bad\n", error));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Half", 0, 0, &key), ERROR_FILE_NOT_FOUND);
    // One look after the loop covers the table: many of its texts name HKLM\A before their error,
    // and none of them may have created it.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"A", 0, 0, &key), ERROR_FILE_NOT_FOUND);
}

}  // namespace
