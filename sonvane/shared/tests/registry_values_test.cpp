// Typed reads and writes of single registry values.
#include "registry_values.h"
#include "temp_device.h"

#include <ce/registry.h>

#include <cstring>

namespace {

// Writes single registry values with RegWriteValue, reads them back with RegReadValue, and checks
// both the BOOL result and the bytes left in the caller's buffer. The tests cover type and size
// checks, missing keys and values, the two root keys and the longest accepted key path. Several
// reads depend on the write just before them, so the order of calls within a test matters.
constexpr char16_t kKey[] = u"\\Software\\Kavrel\\Sonvane";

class RegistryValuesTest : public TempDevice {};

// The stored value's type and size against the expected type and the caller's buffer.
TEST_F(RegistryValuesTest, ReadChecksTypeAndSize) {
    // A FALSE result does not mean an untouched buffer. 0x1234 read with size 1 fails, yet its
    // first byte 0x34 is copied, and text read as a DWORD fails with its four bytes copied. At 521
    // bytes the read is refused and the start of the buffer stays as it was, although 600 bytes
    // were offered.
    const struct {
        const char* name;
        DWORD storedType;
        std::string stored;
        DWORD expectedType;
        DWORD bufferSize;
        BOOL result;
        std::string copied;  // bytes at the start of the buffer afterwards
    } cases[] = {
        {"dword", REG_DWORD, std::string("\x0F\0\0\0", 4), REG_DWORD, 4, TRUE,
         std::string("\x0F\0\0\0", 4)},
        {"dword read with size 1", REG_DWORD, std::string("\x34\x12\0\0", 4), REG_DWORD, 1, FALSE,
         std::string("\x34\xEE\xEE\xEE", 4)},
        {"text where a dword is expected", REG_SZ, std::string("1\0\0\0", 4), REG_DWORD, 4, FALSE,
         std::string("1\0\0\0", 4)},
        {"text into a larger buffer", REG_SZ, std::string("a\0b\0\0\0", 6), REG_SZ, 64, TRUE,
         std::string("a\0b\0\0\0\xEE", 7)},
        {"520 bytes", REG_BINARY, std::string(520, 'x'), REG_BINARY, 600, TRUE,
         std::string(520, 'x') + "\xEE"},
        {"521 bytes", REG_BINARY, std::string(521, 'x'), REG_BINARY, 600, FALSE,
         std::string(4, '\xEE')},
        {"empty value", REG_BINARY, std::string(), REG_BINARY, 4, TRUE, std::string(4, '\xEE')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, kKey, u"V", c.storedType, c.stored.data(),
                                  static_cast<DWORD>(c.stored.size())));
        // The 0xEE filling marks bytes the read did not touch. An expected string that ends in
        // 0xEE therefore also shows where the copy stopped.
        std::string buffer(700, '\xEE');
        EXPECT_EQ(RegReadValue(HKEY_LOCAL_MACHINE, kKey, u"V", c.expectedType, buffer.data(),
                               c.bufferSize),
                  c.result);
        EXPECT_EQ(buffer.substr(0, c.copied.size()), c.copied);
        EXPECT_EQ(buffer.substr(c.bufferSize), std::string(700 - c.bufferSize, '\xEE'))
            << "nothing written past the caller's buffer";
    }
}

TEST_F(RegistryValuesTest, MissingKeysAndValuesReadAsFalse) {
    DWORD value = 0xABCD;
    EXPECT_FALSE(
        RegReadValue(HKEY_LOCAL_MACHINE, u"\\Software\\Nobody", u"V", REG_DWORD, &value, 4));
    // The key exists from here on, so the next read fails only because the value V is missing.
    ASSERT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, kKey, u"Other", REG_DWORD, &value, 4));
    EXPECT_FALSE(RegReadValue(HKEY_LOCAL_MACHINE, kKey, u"V", REG_DWORD, &value, 4));
    // Both failed reads must leave the caller's variable as it was.
    EXPECT_EQ(value, 0xABCDu);
    EXPECT_FALSE(RegReadValue(HKEY_LOCAL_MACHINE, nullptr, u"V", REG_DWORD, &value, 4));
    EXPECT_FALSE(RegReadValue(HKEY_LOCAL_MACHINE, kKey, u"Other", REG_DWORD, nullptr, 4));
}

TEST_F(RegistryValuesTest, WriteCreatesTheKeyAndRootsStayApart) {
    DWORD ring = 3;
    // Written with a leading backslash and read back without one: both spellings name the same
    // key.
    ASSERT_TRUE(RegWriteValue(HKEY_CURRENT_USER, u"\\ControlPanel\\Sounds\\RingTone0", u"Script",
                              REG_DWORD, &ring, sizeof(ring)));
    DWORD read = 0;
    EXPECT_TRUE(RegReadValue(HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0", u"Script",
                             REG_DWORD, &read, sizeof(read)));
    EXPECT_EQ(read, 3u);
    EXPECT_FALSE(RegReadValue(HKEY_LOCAL_MACHINE, u"\\ControlPanel\\Sounds\\RingTone0", u"Script",
                              REG_DWORD, &read, sizeof(read)));
}

// The key path is copied into 255 characters; a longer one is refused, never cut.
TEST_F(RegistryValuesTest, KeyPathsLongerThan254CharactersAreRefused) {
    DWORD value = 1;
    // One backslash and 253 letters make 254 characters, which with the closing zero fill the 255
    // exactly. One more letter leaves no room for the zero.
    std::u16string fits = u"\\" + std::u16string(253, u'k');
    std::u16string tooLong = fits + u"k";
    EXPECT_TRUE(RegWriteValue(HKEY_LOCAL_MACHINE, fits.c_str(), u"V", REG_DWORD, &value, 4));
    EXPECT_TRUE(RegReadValue(HKEY_LOCAL_MACHINE, fits.c_str(), u"V", REG_DWORD, &value, 4));
    EXPECT_FALSE(RegWriteValue(HKEY_LOCAL_MACHINE, tooLong.c_str(), u"V", REG_DWORD, &value, 4));
    EXPECT_FALSE(RegReadValue(HKEY_LOCAL_MACHINE, tooLong.c_str(), u"V", REG_DWORD, &value, 4));
}

}  // namespace
