// A device after `handheld install`, for screens of both resolutions: the programs, sounds,
// strings and help pages in place and intact, the install keys in the registry, and the artwork
// set that fits the screen kept as "Items" with strips the device can decode.
#include "install_fixture.h"

#include <ce/gdi.h>
#include <ce/handheld.h>
#include <ce/registry.h>
#include <ce/shell.h>
#include <ce/wstring.h>

#include <cstdint>
#include <optional>

namespace installtest {
namespace {

// One screen profile with the artwork set that must survive the install and the one that must be
// gone. The tests below run once for each.
struct ScreenCase {
    const char* profile;
    const char* keptSet;
    const char* goneSet;
    int frame;  // pixels per strip frame
};

// GoogleTest prints a parameter with this operator, so a failure shows the profile name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const ScreenCase& c) {
    return out << c.profile;
}

const ScreenCase kScreens[] = {
    {"qvga", "Items_qvga", "Items_vga", 48},
    {"landscape", "Items_qvga", "Items_vga", 48},  // 320 wide: still the low-resolution set
    {"vga", "Items_vga", "Items_qvga", 96},
};

// Host files of a folder, by name.
std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets two listings be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

// Little-endian read; the caller must make sure that four bytes are there. char may be signed, so
// each byte goes through uint8_t, and the top one is widened before the shift so that it cannot
// run into the sign bit of an int. Bytes 24 08 00 00 give 0x0824, which is 2084.
uint32_t U32(const std::string& b, size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// The first fault of a PCM wave file's headers, or empty when they are consistent.
std::string WaveFault(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return "no RIFF/WAVE header";
    // The RIFF size leaves out its own 8-byte header: a file of 1044 bytes must say 1036.
    if (U32(bytes, 4) != bytes.size() - 8) return "RIFF size does not match the file";
    uint16_t blockAlign = 0;
    bool haveFormat = false;
    // Chunks start after the 12-byte header. Inside the loop at is below the file size, so the
    // subtractions cannot wrap.
    for (size_t at = 12; at < bytes.size();) {
        if (bytes.size() - at < 8) return "truncated chunk header";
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = U32(bytes, at + 4);
        if (size > bytes.size() - at - 8) return "chunk " + id + " runs past the end";
        if (id == "fmt ") {
            // The fields read below take up the first 16 bytes of the chunk, so this check and the
            // one against the file's end keep those reads inside the data.
            if (size < 16) return "short fmt chunk";
            const uint16_t format = U16(bytes, at + 8), channels = U16(bytes, at + 10);
            const uint32_t rate = U32(bytes, at + 12), byteRate = U32(bytes, at + 16);
            const uint16_t bits = U16(bytes, at + 22);
            blockAlign = U16(bytes, at + 20);
            if (format != 1) return "not PCM";
            if (channels < 1 || channels > 2 || (bits != 8 && bits != 16)) return "odd layout";
            // For mono 16-bit sound at 22050 Hz the block is 2 bytes and the byte rate 44100. The
            // checks before this one also make sure that an accepted blockAlign is not zero.
            if (blockAlign != channels * bits / 8 || byteRate != rate * blockAlign)
                return "inconsistent rates";
            haveFormat = true;
        } else if (id == "data") {
            // Until a fmt chunk has been accepted blockAlign is zero, and the remainder below
            // would divide by it.
            if (!haveFormat) return "data before fmt";
            if (size == 0 || size % blockAlign != 0) return "data not whole samples";
            // The walk ends at the first data chunk; whatever follows it is not examined.
            return "";
        }
        // Chunks are padded to an even length and the pad byte is not counted in size: a chunk of
        // 5 bytes moves at by 14. Without the padding the next header would be read one byte
        // early.
        at += 8 + size + (size & 1);
    }
    return "no data chunk";
}

// The required keys of the strings files (data/strings/keys.txt).
std::vector<std::string> RequiredStringKeys() {
    std::ifstream in(kData / "strings/keys.txt");
    std::vector<std::string> keys;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The key ends at the first space or tab. A line with neither is taken whole, because
        // substr accepts npos as its length.
        keys.push_back(line.substr(0, line.find_first_of(" \t")));
    }
    return keys;
}

// Good for ASCII only, where the UTF-16 code unit is the character followed by a zero byte: "<i"
// becomes 3C 00 69 00.
std::string Utf16Le(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += {c, '\0'};
    return out;
}

// Each test gets a new device of its profile with a completed install, whose result stays in
// installed_.
class InstalledDevice : public InstallTest, public ::testing::WithParamInterface<ScreenCase> {
  protected:
    void SetUp() override {
        InstallTest::SetUp();
        if (HasFatalFailure()) return;
        CreateDevice(GetParam().profile);
        // CreateDevice asserts inside itself, which does not stop this function, so the failure is
        // checked before installing.
        if (HasFatalFailure()) return;
        installed_ = Install();
        ASSERT_EQ(installed_.exitCode, 0) << installed_.err;
        // The registry and picture calls in the tests run in this process, not in the command, so
        // they have to be pointed at this test's device.
        ce::SetDeviceRoot(root_.string());
    }

    Result installed_;
};

TEST_P(InstalledDevice, ReportsTheDeviceTheFilesAndTheKeptSet) {
    const std::string& out = installed_.out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the output.
    EXPECT_EQ(out.rfind("{\"root\":\"" + root_.string() + "\",\"installed\":[", 0), 0u) << out;
    EXPECT_NE(out.find("],\"items\":\"" + std::string(GetParam().keptSet) + "\"}\n"),
              std::string::npos)
        << out;
    for (const char* path :
         {"\\\\Program Files\\\\Sonvane\\\\main.exe", "\\\\Program Files\\\\Sonvane\\\\zuro.dll",
          "\\\\Program Files\\\\Sonvane\\\\ParlinkDll.dll",
          "\\\\Program Files\\\\Sonvane\\\\Primset.exe",
          "\\\\Program Files\\\\Sonvane\\\\sounds\\\\acr.wav",
          "\\\\Program Files\\\\Sonvane\\\\strings\\\\strings.def.xml",
          "\\\\Program Files\\\\Sonvane\\\\help\\\\help.html",
          "\\\\Program Files\\\\Sonvane\\\\Items\""}) {
        // Just the opening quote is added, so most entries would also match a longer path. The
        // Items entry carries its own closing quote, which keeps a folder such as Items_qvga from
        // passing for it.
        EXPECT_NE(out.find(std::string("\"") + path), std::string::npos) << path << " in " << out;
    }
}

TEST_P(InstalledDevice, ProgramsAreTheBuiltOnesAndStayExecutable) {
    // program marks the files that must keep the owner's execute permission. Primset is the one
    // piece whose name changes on the device.
    const struct {
        const char* built;
        const char* device;
        bool program;
    } pieces[] = {
        {"sonvane/main/main.exe", "main.exe", true},
        {"sonvane/zuro/zuro.dll", "zuro.dll", false},
        {"sonvane/parlink/ParlinkDll.dll", "ParlinkDll.dll", false},
        {"sonvane/primset/Primset", "Primset.exe", true},
    };
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.device);
        const fs::path placed = Installed(piece.device);
        ASSERT_TRUE(fs::is_regular_file(placed));
        const std::string bytes = ReadFile(placed);
        // The literal is split because the E would otherwise be read as another hex digit of the
        // escape.
        EXPECT_EQ(bytes.compare(0, 4,
                                "\x7f"
                                "ELF"),
                  0);
        // Comparing inside EXPECT_TRUE keeps whole binaries out of the failure message.
        EXPECT_TRUE(bytes == ReadFile(kBuild / piece.built)) << "differs from the build";
        if (piece.program) {
            EXPECT_NE(fs::status(placed).permissions() & fs::perms::owner_exec, fs::perms::none);
        }
    }
    // Programs that may not be built yet are laid when they are there and left out otherwise.
    const struct {
        const char* built;
        fs::path device;
    } optional[] = {
        {"sonvane/monitor/SVMonitor.exe", Installed("SVMonitor.exe")},
        {"sonvane/today/Sonvane.dll", Installed("Sonvane.dll")},
        {"handheld/programs/iexplore.exe", root_ / "fs/Windows/iexplore.exe"},
        {"handheld/programs/ctlpnl.exe", root_ / "fs/Windows/ctlpnl.exe"},
        {"handheld/programs/bthbond.exe", root_ / "fs/Windows/bthbond.exe"},
        {"handheld/programs/wmplayer.exe", root_ / "fs/Windows/wmplayer.exe"},
    };
    for (const auto& piece : optional) {
        SCOPED_TRACE(piece.built);
        const bool built = fs::exists(kBuild / piece.built);
        // This works both ways: a built program must have been laid, and one that is not built
        // must not appear on the device.
        ASSERT_EQ(fs::exists(piece.device), built);
        if (built) {
            EXPECT_TRUE(ReadFile(piece.device) == ReadFile(kBuild / piece.built));
        }
    }
}

TEST_P(InstalledDevice, SoundsStringsAndHelpPagesAreComplete) {
    const std::vector<std::string> sounds = FileNames(kBuild / "data/sounds");
    ASSERT_FALSE(sounds.empty());
    for (const std::string& name : sounds) {
        // The length test comes first because size() - 4 would wrap around for a shorter name.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".wav") != 0) continue;
        const std::string bytes = ReadFile(Installed("sounds/" + name));
        EXPECT_EQ(WaveFault(bytes), "") << name;
        EXPECT_TRUE(bytes == ReadFile(kBuild / "data/sounds" / name)) << name;
    }

    const std::vector<std::string> keys = RequiredStringKeys();
    // An unreadable key file gives an empty list, and the loops below would then pass without
    // checking anything.
    ASSERT_GT(keys.size(), 40u);
    for (const char* language : {"en", "de", "nl", "def"}) {
        const std::string name = std::string("strings.") + language + ".xml";
        SCOPED_TRACE(name);
        const std::string bytes = ReadFile(Installed("strings/" + name));
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(bytes.compare(0, 2, "\xff\xfe"), 0) << "no UTF-16LE byte-order mark";
        // The whole opening tag is searched for, in the file's own encoding, so a key that is
        // merely the start of a longer one does not count as found.
        for (const std::string& key : keys)
            EXPECT_NE(bytes.find(Utf16Le("<i n=\"" + key + "\">")), std::string::npos) << key;
    }

    for (const char* page : {"help.html", "about.html"})
        EXPECT_TRUE(ReadFile(Installed(std::string("help/") + page)) ==
                    ReadFile(kData / "help" / page))
            << page;
}

// A key that cannot be opened, a value that cannot be read and a value of another type all give
// nullopt, which compares unequal to the expected text, so the test fails without a special case.
std::optional<std::u16string> ReadText(HKEY root, const char16_t* key, const char16_t* name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
    WCHAR text[MAX_PATH] = {};
    // One character of the zeroed buffer is held back, so the text is terminated even if the
    // stored value is not.
    DWORD type = 0, size = sizeof text - sizeof(WCHAR);
    const LONG read =
        RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    // The key is closed before the result is looked at, so both outcomes release it.
    RegCloseKey(opened);
    if (read != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::u16string(text);
}

TEST_P(InstalledDevice, InstallKeysAreInTheRegistry) {
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, u"Software\\Kavrel\\Sonvane", u"InstallPath"),
              u"\\Program Files\\Sonvane");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Today\\Items\\Sonvane", u"DLL"),
              u"\\Program Files\\Sonvane\\Sonvane.dll");
}

// Pixels of a picture loaded the way the programs load it.
struct LoadedPicture {
    // Owned by this object and deleted in the destructor. A copy would delete it a second time, so
    // keep these as plain locals.
    HBITMAP bitmap = nullptr;
    BITMAP info{};
    explicit LoadedPicture(const std::u16string& devicePath)
        : bitmap(SHLoadImageFile(devicePath.c_str())) {
        // When loading fails, info stays zeroed and its bmBits null. At does no checks, so callers
        // must test both pointers first.
        if (bitmap != nullptr) GetObjectW(bitmap, sizeof info, &info);
    }
    ~LoadedPicture() {
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    // 0x00RRGGBB of a pixel of the 32-bit BGRX memory.
    uint32_t At(int x, int y) const {
        // Rows are bmWidthBytes apart, a stride that may include padding, so it is not worked out
        // from the width.
        const auto* row = static_cast<const uint8_t*>(info.bmBits) + size_t(y) * info.bmWidthBytes;
        const uint8_t* p = row + size_t(x) * 4;
        // Bytes 10 20 30 in memory give 0x302010.
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // Frames lie side by side: with size 48, frame 1 covers columns 48 to 95. One pixel whose red
    // or green differs from its blue makes the answer false.
    bool FrameIsGrey(int frame, int size) const {
        for (int y = 0; y < size; ++y)
            for (int x = frame * size; x < (frame + 1) * size; ++x) {
                const uint32_t c = At(x, y);
                if ((c >> 16) != (c & 0xff) || ((c >> 8) & 0xff) != (c & 0xff)) return false;
            }
        return true;
    }
};

TEST_P(InstalledDevice, ItemsHoldTheSetThatFitsTheScreen) {
    const ScreenCase& screen = GetParam();
    // Neither set may remain under its own name, since the chosen one has become Items.
    EXPECT_FALSE(fs::exists(Installed(screen.goneSet)));
    EXPECT_FALSE(fs::exists(Installed(screen.keptSet)));
    const fs::path built = kBuild / "data/artwork" / screen.keptSet;
    const std::vector<std::string> names = FileNames(built);
    EXPECT_EQ(FileNames(Installed("Items")), names);

    int strips = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ReadFile(Installed("Items/" + name)) == ReadFile(built / name));
        // Only names of three characters and .gif count as strips; icon.gif has eight characters
        // and is skipped after the byte comparison.
        if (name.size() != 7 || name.compare(3, 4, ".gif") != 0) continue;  // icon, folders
        ++strips;
        const LoadedPicture strip(u"\\Program Files\\Sonvane\\Items\\" + ce::FromUtf8(name));
        ASSERT_NE(strip.bitmap, nullptr) << "does not decode on the device";
        ASSERT_NE(strip.info.bmBits, nullptr);
        EXPECT_EQ(strip.info.bmHeight, screen.frame);
        ASSERT_GT(strip.info.bmWidth, 0);
        // Frames come in pairs, a picture and then its mask. With 48-pixel frames the width must
        // be a multiple of 96, and a strip 192 wide has its masks at frames 1 and 3.
        EXPECT_EQ(strip.info.bmWidth % (2 * screen.frame), 0) << "width " << strip.info.bmWidth;
        for (int mask = 1; mask < strip.info.bmWidth / screen.frame; mask += 2)
            EXPECT_TRUE(strip.FrameIsGrey(mask, screen.frame)) << "mask frame " << mask;
    }
    // Without a lower bound the test would pass when the build holds few strips or none, because
    // the names come from the build itself.
    EXPECT_GE(strips, 31);
}

// The profile becomes the last part of the test name, so profiles must be unique and made of
// characters that GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Screens, InstalledDevice, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.profile); });

}  // namespace
}  // namespace installtest
