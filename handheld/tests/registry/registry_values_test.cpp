// Values: exact types and bytes, the size protocol of RegQueryValueExW (needed size, 234),
// missing values, the default value, names without regard to case, enumeration and deletion.
#include "temp_device.h"

#include <cstring>

namespace {

using RegistryValues = TempDeviceTest;

// The bytes are stored as given and not checked against the type: a one-byte REG_DWORD, a string
// of odd length and the unknown type 0x1234 are all accepted. Writing every value before reading
// the first also shows a later write that damages an earlier value.
TEST_F(RegistryValues, TypesAndBytesComeBackExactly) {
    HKEY key = Create(u"Software\\Kavrel\\Sonvane");
    struct Case {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    const std::vector<Case> cases = {
        {u"WithZero", REG_SZ, Bytes({'A', 0, 'b', 0, 0, 0})},
        {u"WithoutZero", REG_SZ, Bytes({'A', 0, 'b', 0})},
        {u"OddSized", REG_SZ, Bytes({'A', 0, 'b'})},
        {u"Empty", REG_SZ, {}},
        {u"Dword", REG_DWORD, Bytes({0x0f, 0, 0, 0})},
        {u"ShortDword", REG_DWORD, Bytes({0x01})},
        {u"Binary", REG_BINARY, Bytes({0, 0xff, 0x80, 0})},
        {u"Multi", REG_MULTI_SZ, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0})},
        {u"Odd type", 0x1234, Bytes({1, 2, 3})},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.data(),
                                 static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS);
    }
    for (const Case& c : cases) {
        // Copies each 16-bit character into a char, which is enough for the ASCII names in this
        // table.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        // 99 is not a type in the table, so a read that leaves the type unset cannot pass.
        DWORD type = 99;
        std::vector<BYTE> data;
        ASSERT_EQ(Read(key, c.name, type, data), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(data, c.data);
    }
    RegCloseKey(key);
}

// "Value" and "VALUE" are one value: the second write replaces the type and data and grows it from
// 4 to 6 bytes, yet the name stays as it was first spelled.
TEST_F(RegistryValues, OverwritingChangesTypeAndSizeKeepsSpelling) {
    HKEY key = Create(u"Software\\X");
    DWORD number = 5;
    ASSERT_EQ(RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4),
              ERROR_SUCCESS);
    std::vector<BYTE> text = Bytes({'h', 0, 'i', 0, 0, 0});
    ASSERT_EQ(RegSetValueExW(key, u"VALUE", 0, REG_SZ, text.data(), 6), ERROR_SUCCESS);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(Read(key, u"value", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(data, text);
    WCHAR name[16];
    DWORD chars = 16;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Value");
    // Had the second write made a value of its own, it would be found at index 1.
    EXPECT_EQ(RegEnumValueW(key, 1, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(RegistryValues, SizeProtocolOfQuery) {
    HKEY key = Create(u"Software\\Today\\Keys\\113");
    std::vector<BYTE> text =
        Bytes({'C', 0, 'o', 0, 'n', 0, 't', 0, 'a', 0, 'c', 0, 't', 0, 's', 0, 0, 0});
    // A null name and an empty one both mean the default value: it is written here through null
    // and queried below through both. The text has 8 characters, so with its zero it takes 18
    // bytes.
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, text.data(), static_cast<DWORD>(text.size())),
              ERROR_SUCCESS);

    // Size query without a buffer.
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 18u);
    EXPECT_EQ(type, DWORD(REG_SZ));

    // Too small: 234, the needed size, and the buffer untouched.
    BYTE small[10];
    // The fill byte does not occur in the stored text, so even a partial copy into the short
    // buffer would be noticed.
    std::memset(small, 0xAB, sizeof small);
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 18u);
    for (BYTE b : small) EXPECT_EQ(b, 0xAB);

    // A bigger buffer: the value's own size comes back.
    BYTE big[255];
    // The size is both input and output. The failed call left 18 in it, so the real capacity has
    // to be set again before the next call.
    size = sizeof big;
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, big, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 18u);
    EXPECT_EQ(std::vector<BYTE>(big, big + 18), text);

    // A buffer without a size is a bad argument.
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, big, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryValues, DwordReadWithASizeOf1) {
    HKEY key = Create(u"Software\\Kavrel\\Sonvane");
    // 257 is 0x101, whose lowest byte is 01. If the call copied as much as fits, the one-byte
    // buffer below would change from 0x55 to 01; instead it must stay as it was while the size
    // reports the 4 bytes needed.
    DWORD animations = 257;
    ASSERT_EQ(
        RegSetValueExW(key, u"Animations", 0, REG_DWORD, reinterpret_cast<BYTE*>(&animations), 4),
        ERROR_SUCCESS);
    BYTE one = 0x55;
    DWORD size = 1, type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Animations", nullptr, &type, &one, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(one, 0x55);
    RegCloseKey(key);
}

TEST_F(RegistryValues, MissingValuesGive2) {
    HKEY key = Create(u"Software\\Kavrel\\Sonvane");
    DWORD type = 0, size = 4, value = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"InstallPath", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                               &size),
              ERROR_FILE_NOT_FOUND);
    // With every output null the query is a mere test of existence. The key was created without a
    // default value, so the answer is the same error as for a named value that is missing.
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key, u"InstallPath"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

// The default value is written under the empty name, then read and deleted through null, so both
// spellings have to reach the same entry. Deleting it must leave "Open" alone, which is then found
// as "OPEN".
TEST_F(RegistryValues, DefaultValueIsTheEmptyNameAndDistinctFromOthers) {
    HKEY key = Create(u"Software\\Defaults");
    DWORD one = 1, two = 2;
    ASSERT_EQ(RegSetValueExW(key, u"", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Open", 0, REG_DWORD, reinterpret_cast<BYTE*>(&two), 4),
              ERROR_SUCCESS);
    DWORD value = 0, size = 4;
    ASSERT_EQ(
        RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(RegDeleteValueW(key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(key, u"OPEN", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryValues, EnumerateValuesWithSizes) {
    HKEY key = Create(u"Software\\Enum");
    DWORD number = 0x11223344;
    std::vector<BYTE> text = Bytes({'x', 0, 0, 0});
    RegSetValueExW(key, u"First", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4);
    RegSetValueExW(key, u"Second", 0, REG_SZ, text.data(), 4);

    WCHAR name[8];
    DWORD chars = 8, type = 0, size = 0;
    // Values are numbered in the order they were made. Passing a size without a data buffer asks
    // for the data size, and on success chars becomes the length without the zero: 6 for "Second".
    ASSERT_EQ(RegEnumValueW(key, 1, name, &chars, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"Second");
    EXPECT_EQ(chars, 6u);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(size, 4u);

    BYTE data[2];
    // The call before stored 6 here, so the capacity of the name buffer has to be restored to keep
    // the data buffer the one thing that is too small.
    chars = 8;
    size = sizeof data;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &chars, nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    // Now the name is what does not fit. On this failure chars gives the room needed with the
    // zero, 5 + 1 = 6 for "First", whereas on success it leaves the zero out.
    chars = 3;
    size = 4;
    DWORD got = 0;
    EXPECT_EQ(
        RegEnumValueW(key, 0, name, &chars, nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(chars, 6u);
    EXPECT_EQ(RegEnumValueW(key, 2, name, &chars, nullptr, &type, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

// Value names of up to 16383 characters and data of up to a megabyte; beyond that 87 and
// nothing is stored.
TEST_F(RegistryValues, NameLengthAndSizeLimits) {
    HKEY key = Create(u"Software\\Limits");
    // The two long names use different letters, and the data sizes have different names, so a
    // rejected write that was stored after all would add an entry to the count at the end.
    const struct {
        const char* what;
        std::u16string name;
        size_t bytes;
        LONG expected;
    } cases[] = {
        {"a name of 16383 characters", std::u16string(16383, u'n'), 4, ERROR_SUCCESS},
        {"a name of 16384 characters", std::u16string(16384, u'm'), 4, ERROR_INVALID_PARAMETER},
        {"a megabyte of data", u"big", 1u << 20, ERROR_SUCCESS},
        {"a byte more", u"bigger", (1u << 20) + 1, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> data(c.bytes, 0x5A);
        EXPECT_EQ(RegSetValueExW(key, c.name.c_str(), 0, REG_BINARY, data.data(),
                                 static_cast<DWORD>(data.size())),
                  c.expected);
        DWORD type = 0;
        std::vector<BYTE> stored;
        if (c.expected == ERROR_SUCCESS) {
            EXPECT_EQ(Read(key, c.name.c_str(), type, stored), ERROR_SUCCESS);
            EXPECT_EQ(stored, data);
        }
    }
    DWORD count = 0;
    // Room for the longest allowed name of 16383 characters and its zero. A smaller buffer would
    // make the enumeration fail on that name and end the count early.
    WCHAR name[16384];
    // Each call replaces chars with the length of the name it found, so the step sets it back to
    // the full capacity before the next index is tried.
    for (DWORD chars = 16384; RegEnumValueW(key, count, name, &chars, nullptr, nullptr, nullptr,
                                            nullptr) == ERROR_SUCCESS;
         chars = 16384)
        ++count;
    EXPECT_EQ(count, 2u);  // only the two accepted values
    RegCloseKey(key);
}

TEST_F(RegistryValues, BadValueArgumentsGive87) {
    HKEY key = Create(u"Software\\Bad");
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    // Null data with size 0 is acceptable, as the last write in this test shows, so the tab in the
    // name is the one reason for this refusal.
    EXPECT_EQ(RegSetValueExW(key, u"a\tb", 0, REG_BINARY, nullptr, 0), ERROR_INVALID_PARAMETER);
    std::vector<BYTE> huge((1u << 20) + 1);
    EXPECT_EQ(
        RegSetValueExW(key, u"x", 0, REG_BINARY, huge.data(), static_cast<DWORD>(huge.size())),
        ERROR_INVALID_PARAMETER);
    // An empty binary value is a value.
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    DWORD type = 0;
    // Starts with one byte so that the empty result must come from the read and not from the
    // initial state.
    std::vector<BYTE> data = Bytes({1});
    EXPECT_EQ(Read(key, u"x", type, data), ERROR_SUCCESS);
    EXPECT_TRUE(data.empty());
    RegCloseKey(key);
}

}  // namespace
