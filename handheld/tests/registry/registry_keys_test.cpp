// Keys: creating and opening with the path spellings callers use, enumeration order and
// limits, deleting trees, and handles that are closed, unknown or onto deleted keys.
#include "temp_device.h"

#include <array>

namespace {

using RegistryKeys = TempDeviceTest;

// Drives the registry calls on keys and compares the exact error numbers. The tests mostly make a
// key with Create or RegCreateKeyExW, close it, and reach it again by another path or handle, so
// what is checked is the stored tree and not the handle that made it. Failing calls are often
// followed by an open that shows nothing was left behind. Tests count on starting without the keys
// of others: some expect a key to be missing that another test creates.
TEST_F(RegistryKeys, PathSpellingsReachTheSameKey) {
    DWORD disposition = 0;
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\Kavrel\\Sonvane", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &made, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(made, u"EnableDebug", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              ERROR_SUCCESS);
    RegCloseKey(made);

    const std::array<const char16_t*, 5> spellings = {
        u"Software\\Kavrel\\Sonvane", u"\\Software\\Kavrel\\Sonvane", u"SOFTWARE\\kavrel\\SONVANE",
        u"Software\\\\Kavrel\\Sonvane\\", u"\\\\software\\KAVREL\\sonvane"};
    for (const char16_t* spelling : spellings) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, spelling, 0, KEY_READ, &key), ERROR_SUCCESS);
        DWORD value = 0, size = 4, type = 0;
        EXPECT_EQ(RegQueryValueExW(key, u"enabledebug", nullptr, &type,
                                   reinterpret_cast<BYTE*>(&value), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(value, 1u);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    HKEY again = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\kavrel\\sonvane", 0, nullptr, 0, 0,
                              nullptr, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(again);
}

// Case folding must cover umlauts and Cyrillic, but it does not strip accents: uberall is a
// different name from überall.
TEST_F(RegistryKeys, CaseIsIgnoredBeyondAscii) {
    HKEY key = Create(u"Software\\Überall\\Ёлка");
    RegCloseKey(key);
    HKEY found = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\überall\\ёлка", 0, 0, &found),
              ERROR_SUCCESS);
    RegCloseKey(found);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\uberall", 0, 0, &found),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryKeys, RootsAreSeparate) {
    RegCloseKey(Create(u"Software\\OnlyHere"));
    HKEY key = nullptr;
    // Asks for the very path just made under the other root; a failed open leaves the handle null.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\OnlyHere", 0, 0, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
}

TEST_F(RegistryKeys, RelativePathsBelowAnOpenedKey) {
    HKEY parent = Create(u"Software\\A");
    HKEY child = nullptr;
    ASSERT_EQ(RegCreateKeyExW(parent, u"B\\C", 0, nullptr, 0, 0, nullptr, &child, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(child);
    HKEY direct = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\A\\B\\C", 0, 0, &direct),
              ERROR_SUCCESS);
    RegCloseKey(direct);
    // An empty or null subkey opens the same key again, as a handle of its own.
    HKEY same = nullptr;
    ASSERT_EQ(RegOpenKeyExW(parent, nullptr, 0, 0, &same), ERROR_SUCCESS);
    // Two handles onto one key are closed separately, and closing the first does not end the
    // second.
    EXPECT_NE(same, parent);
    EXPECT_EQ(RegCloseKey(same), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
}

TEST_F(RegistryKeys, EnumerationInCreationOrderEndsWith259) {
    HKEY device = Create(u"Software\\Microsoft\\Bluetooth\\Device");
    // The names are in descending order, so a listing sorted by name would come out reversed and
    // fail the comparison below.
    for (const char16_t* name : {u"00A0C6123456", u"0012ABCDEF01", u"001122334455"}) {
        HKEY sub = nullptr;
        ASSERT_EQ(RegCreateKeyExW(device, name, 0, nullptr, 0, 0, nullptr, &sub, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(sub);
    }
    // The walk of the paired devices opens the parent with a trailing backslash.
    HKEY walk = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\microsoft\\bluetooth\\device\\", 0,
                            KEY_READ, &walk),
              ERROR_SUCCESS);
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[32];
        // Room for 32 characters goes in and the length without the terminator comes out, here 12.
        DWORD chars = 32;
        FILETIME written{};
        LONG error = RegEnumKeyExW(walk, i, name, &chars, nullptr, nullptr, nullptr, &written);
        if (error == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(error, ERROR_SUCCESS);
        EXPECT_EQ(chars, 12u);
        // A time whose high half is zero would lie within minutes of the start of 1601, so this
        // tells a real write time from an unset one.
        EXPECT_NE(written.dwHighDateTime, 0u);
        names.emplace_back(name);
        // Stops the loop if the enumeration never reports its end.
        ASSERT_LT(i, 10u);
    }
    EXPECT_EQ(names,
              (std::vector<std::u16string>{u"00A0C6123456", u"0012ABCDEF01", u"001122334455"}));
    // One short: 12 characters need 13 places with the terminator. On ERROR_MORE_DATA the count
    // includes the terminator, unlike the 12 reported on success.
    WCHAR small[12];
    DWORD chars = 12;
    EXPECT_EQ(RegEnumKeyExW(walk, 0, small, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    EXPECT_EQ(chars, 13u);
    RegCloseKey(walk);
    RegCloseKey(device);
}

// Deleting takes the key, its values and its subkeys at any depth. The neighbours AB and A0 start
// with the same letter, so matching by bare prefix without the separator would remove them too.
TEST_F(RegistryKeys, DeleteKeyRemovesTheTreeOnly) {
    HKEY a = Create(u"Software\\Tree\\A");
    DWORD v = 7;
    RegSetValueExW(a, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
    RegCloseKey(a);
    RegCloseKey(Create(u"Software\\Tree\\A\\Deep\\Deeper"));
    RegCloseKey(Create(u"Software\\Tree\\AB"));  // shares a prefix with A, must stay
    RegCloseKey(Create(u"Software\\Tree\\A0"));

    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"software\\tree\\a"), ERROR_SUCCESS);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Tree\\A\\Deep", 0, 0, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Tree\\A", 0, 0, &key),
              ERROR_FILE_NOT_FOUND);
    for (const char16_t* kept : {u"Software\\Tree\\AB", u"Software\\Tree\\A0"}) {
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kept, 0, 0, &key), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Made again, the key starts empty.
    key = Create(u"Software\\Tree\\A");
    // With no buffer and no size the query only asks whether the value exists; finding v here
    // would mean the deletion had left values behind.
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Missing"), ERROR_FILE_NOT_FOUND);
    // An empty path would mean the root itself, so it is refused instead of clearing the whole
    // root.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_INVALID_PARAMETER);
}

// A closed handle must stay invalid for each kind of call, including a second close. Null and a
// made-up number are answered the same way, so a handle has to be looked up before it is used.
TEST_F(RegistryKeys, ClosedAndUnknownHandlesGive6) {
    HKEY key = Create(u"Software\\Handles");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    DWORD size = 4, value = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"x", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              ERROR_INVALID_HANDLE);
    WCHAR name[8];
    DWORD chars = 8;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_HANDLE);
    HKEY sub = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key, u"x", 0, 0, &sub), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);  // roots need no closing
}

// A deleted key is told apart from a bad handle: the handle stays known and must still be closed,
// but reading, writing and creating below it give ERROR_KEY_DELETED. Handles therefore stand for
// one particular key and not for its path.
TEST_F(RegistryKeys, HandleOntoADeletedKeyGives1018) {
    HKEY key = Create(u"Software\\Gone");
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Gone"), ERROR_SUCCESS);
    DWORD value = 3;
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExW(key, u"x", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(key, u"Child", 0, nullptr, 0, 0, nullptr, &sub, nullptr),
              ERROR_KEY_DELETED);
    // The same path made anew is another key; the old handle does not reach it.
    RegCloseKey(Create(u"Software\\Gone"));
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// Names of up to 255 characters, keys up to 512 levels below their root; beyond that 87, and
// no part of the path is created.
TEST_F(RegistryKeys, NameLengthAndDepthLimitsGive87AndCreateNothing) {
    // Each path begins with a first name of its own, so one row cannot create the key that another
    // row expects to be missing. That first name counts as a level: Deep plus Levels(511) makes
    // 512.
    const struct {
        const char* what;
        std::u16string path;
        LONG expected;
    } cases[] = {
        {"a name of 255 characters", u"Long\\" + std::u16string(255, u'k'), ERROR_SUCCESS},
        {"a name of 256 characters", u"Longer\\" + std::u16string(256, u'k'),
         ERROR_INVALID_PARAMETER},
        {"512 levels", u"Deep\\" + Levels(511), ERROR_SUCCESS},
        {"513 levels", u"Deeper\\" + Levels(512), ERROR_INVALID_PARAMETER},
        {"5000 levels", u"Deepest\\" + Levels(4999), ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, c.path.c_str(), 0, nullptr, 0, 0, nullptr,
                                  &key, nullptr),
                  c.expected);
        // Only the rows that succeed have a handle to close; a refused creation leaves key null.
        if (key != nullptr) RegCloseKey(key);
        // The topmost part, such as Longer, is the first that a creation working its way down
        // would make, so its absence shows the path was checked as a whole beforehand.
        std::u16string first = c.path.substr(0, c.path.find(u'\\'));
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, first.c_str(), 0, 0, &key),
                  c.expected == ERROR_SUCCESS ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        if (key != nullptr) RegCloseKey(key);
    }

    // Below an opened key the depth counts from the root, not from the key.
    HKEY middle = Create((u"Middle\\" + Levels(499)).c_str());  // 500 levels deep
    HKEY key = nullptr;
    // 500 levels and 12 more make 512, which is just allowed; the 13 tried next would make 513.
    EXPECT_EQ(RegCreateKeyExW(middle, Levels(12).c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(
        RegCreateKeyExW(middle, Levels(13, u'M').c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_INVALID_PARAMETER);
    // Looks for the first level of the refused path, whose names were made from the letter M.
    EXPECT_EQ(RegOpenKeyExW(middle, u"M", 0, 0, &key), ERROR_FILE_NOT_FOUND);
    RegCloseKey(middle);
}

TEST_F(RegistryKeys, BadArgumentsGive87) {
    HKEY key = nullptr;
    // Software does not exist at this point, so the error also shows that the missing output
    // pointer is noticed before the key is looked up.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, 0, nullptr),
              ERROR_INVALID_PARAMETER);
    // Creating needs a path, whereas opening accepts null and gives the same key again.
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, nullptr, 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Bad\nName", 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_INVALID_PARAMETER);
    std::u16string tooLong(256, u'k');
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, tooLong.c_str(), 0, nullptr, 0, 0, nullptr, &key,
                              nullptr),
              ERROR_INVALID_PARAMETER);
    // 0xD800 is the first half of a surrogate pair; without its second half the name is not valid
    // UTF-16.
    const char16_t loneSurrogate[] = {u'a', 0xD800, 0};
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, loneSurrogate, 0, nullptr, 0, 0, nullptr, &key,
                              nullptr),
              ERROR_INVALID_PARAMETER);
    // None of the refused calls above may have created Software along the way.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, 0, &key), ERROR_FILE_NOT_FOUND);
    HKEY parent = Create(u"Software");
    DWORD chars = 8;
    // The key has no subkeys, so a missing name buffer is reported ahead of ERROR_NO_MORE_ITEMS.
    EXPECT_EQ(RegEnumKeyExW(parent, 0, nullptr, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(parent);
}

}  // namespace
