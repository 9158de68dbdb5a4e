// `handheld create` (a new device: folders, profile, base registry) and `handheld log` (a
// device log file to the terminal).
#include "command.h"
#include "device_profiles.h"
#include "error_names.h"

#include <ce/handheld.h>
#include <ce/registry_text.h>
#include <ce/wstring.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace handheld {
namespace {

namespace fs = std::filesystem;

// The keys every device starts with, as the platform ships them.
constexpr const char* kBaseRegistry =
    "REGEDIT4\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\Software]\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft]\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Bluetooth]\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Bluetooth\\Device]\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Today\\Items]\n"
    "[HKEY_CURRENT_USER\\Software]\n"
    "[HKEY_CURRENT_USER\\ControlPanel\\Sounds\\RingTone0]\n"
    "\"Sound\"=\"\\\\Windows\\\\Ring.wav\"\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Today\\Keys\\112]\n"
    "@=\"Calendar\"\n"
    "\"Open\"=\":MSCALENDAR\"\n"
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Today\\Keys\\113]\n"
    "@=\"Contacts\"\n"
    "\"Open\"=\":MSCONTACTS\"\n";

// Other platforms keep the hardware key assignments under Home rather than Today.
constexpr const char* kHomeKeys =
    "[HKEY_CURRENT_USER\\Software\\Microsoft\\Home\\Keys\\113]\n"
    "@=\"Contacts\"\n"
    "\"Open\"=\":MSCONTACTS\"\n";

// Paths relative to the device's root folder, which is the host folder fs under the device root;
// Create makes them in this order.
constexpr const char* kDeviceFolders[] = {"Windows", "Program Files", "My Documents", "Temp"};

int Create(CommandArgs& args) {
    std::string profile;
    if (!TakeOption(args, "--profile", profile)) return Fail("--profile needs a name");
    // TakeOption leaves the string empty when --profile is absent, so empty stands for the default
    // here.
    if (profile.empty()) profile = kDefaultProfile;
    if (!args.words.empty()) return Fail("create: unexpected argument '" + args.words[0] + "'");
    std::string profileText, error;
    ce::DeviceProfile parsed;
    if (!ReadNamedProfile(profile, profileText, parsed, error)) return Fail(error);

    fs::path root = ce::DeviceRoot();
    std::error_code ec;
    // A root that does not exist yet and one that is an empty folder are both accepted, so a
    // folder made beforehand with mkdir can become a device. A plain file or a folder with
    // anything in it is refused, which keeps create from writing over an existing device.
    if (fs::exists(root, ec)) {
        if (!fs::is_directory(root, ec)) return Fail(root.string() + " exists and is not a folder");
        if (!fs::is_empty(root, ec))
            return Fail("a device (or other files) already exists at " + root.string());
    }
    for (const char* folder : kDeviceFolders) {
        // The first pass also makes the root and its fs folder, since create_directories makes
        // missing parents; device.ini below relies on the root being there.
        fs::create_directories(root / "fs" / folder, ec);
        if (ec) return Fail("cannot make " + (root / "fs" / folder).string() + ": " + ec.message());
    }
    {
        // The profile's text is written exactly as it was read, in binary mode. DeviceHasProfile
        // later compares device.ini with the profile file as whole strings, so any reformatting or
        // added line here would make a new device look as if it came from another profile.
        std::ofstream out(root / "device.ini", std::ios::binary);
        out << profileText;
        // The stream buffers what is written, so a full disk may show only at the flush; testing
        // the stream before it could miss the error.
        if (!out.flush()) return Fail("cannot write " + (root / "device.ini").string());
    }
    std::string base = kBaseRegistry;
    // kHomeKeys has no REGEDIT4 line of its own because it is appended to text that already starts
    // with one. It also needs kBaseRegistry to end in a newline, so that its first key begins a
    // line.
    if (!ce::EqualsIgnoreCase(parsed.platformType, u"PocketPC")) base += kHomeKeys;
    if (!ce::RegImportText(base, error)) return Fail("cannot seed the registry: " + error);
    std::printf("{\"root\":%s,\"profile\":%s}\n", JsonString(root.string()).c_str(),
                JsonString(profile).c_str());
    return 0;
}

// Log names are files in the device's root folder; a name that climbs out or names a folder
// below is refused before the device path is mapped.
bool IsLogName(const std::string& name) {
    std::string rest = name;
    // One leading backslash is optional, so today.log and \today.log name the same file. A second
    // one stays in rest and is refused by the loop below.
    if (!rest.empty() && rest[0] == '\\') rest.erase(0, 1);
    if (rest.empty() || rest == "." || rest == "..") return false;
    // The bytes are taken as unsigned because UTF-8 letters outside ASCII have bytes from 0x80 up;
    // as signed chars these would be negative and fail the control character test.
    for (unsigned char c : rest) {
        if (c < 0x20 || c == '\\' || c == '/') return false;
    }
    return true;
}

// The logs of the device's root folder: who writes each, and when.
struct KnownLog {
    // Used both as the file name looked up on the host and as the text shown in the help.
    const char* name;
    const char* writer;
};
constexpr KnownLog kKnownLogs[] = {
    {"SV_ZuroClient.txt", "main, the grid program (while EnableDebug is 1)"},
    {"SV_Zuro.txt", "zuro.dll, the grid library (while EnableDebug is 1)"},
    {"SV_Monitor.txt", "SVMonitor, the monitor (while EnableDebug is 1)"},
    {"SV_Vistrel.txt", "Sonvane.dll, the Today item (while EnableDebug is 1)"},
    {"today.log", "today.exe, the Today screen"},
};

// Runs when help for the log command is asked for, and looks straight into the device's folder on
// the host, so the device need not be running. Known logs come first, present or not, then other
// .txt and .log files found there.
std::string LogNames() {
    std::string text =
        "NAME is a file in the device's root folder \\ (letters compare without case):\n";
    std::error_code ec;
    const fs::path folder = fs::path(ce::DeviceRoot()) / "fs";
    // The error_code overload makes a missing device folder count as "not there" instead of
    // throwing.
    auto present = [&](const std::string& name) { return fs::is_regular_file(folder / name, ec); };
    for (const KnownLog& log : kKnownLogs) {
        std::string line = std::string("  ") + log.name;
        // Pads the name into a column: SV_ZuroClient.txt is 17 characters, 19 with the indent,
        // which leaves three spaces. resize also cuts, so a name longer than 20 characters would
        // need a wider column.
        line.resize(22, ' ');
        text += line + log.writer + (present(log.name) ? " - there now" : "") + "\n";
    }
    // When the folder cannot be opened, ec takes the error and the loop has no entries, so help
    // still prints the known names.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        bool known = false;
        for (const KnownLog& log : kKnownLogs) known = known || name == log.name;
        const std::string extension = entry.path().extension().string();
        if (!known && entry.is_regular_file(ec) && (extension == ".txt" || extension == ".log"))
            text += "  " + name + " - there now\n";
    }
    return text +
           "Sonvane's programs log only while the REG_DWORD EnableDebug is 1; switch it on and "
           "start the device again:\n  " +
           CommandHint("reg set 'HKLM\\Software\\Kavrel\\Sonvane' EnableDebug dword 1") + "\n";
}

int Log(CommandArgs& args) {
    if (args.words.size() != 1) return Fail("usage: handheld log NAME");
    const std::string& name = args.words[0];
    if (!IsLogName(name))
        return Fail("'" + name + "' is not a log file name in the device's root folder");
    std::u16string deviceName;
    if (!ce::TryFromUtf8(name, deviceName)) return Fail("log name is not valid UTF-8");
    // IsLogName has refused an empty name, so there is a first character to look at. today.log
    // becomes \today.log here, while \today.log stays as it is.
    if (deviceName[0] != u'\\') deviceName.insert(0, 1, u'\\');
    std::string hostPath;
    DWORD error = 0;
    if (!ce::MapDevicePath(deviceName, hostPath, error)) {
        return Fail("cannot reach " + name + " on the device: " + ErrorText(error));
    }
    std::error_code ec;
    std::string text;
    // A missing file, a folder of that name and a failed read all end in the same message.
    if (!fs::is_regular_file(hostPath, ec) || !ReadWholeFile(hostPath, text)) {
        return Fail("no log file \\" + name.substr(name[0] == '\\' ? 1 : 0) + " on the device");
    }
    // Written by length rather than as a format string, so percent signs and zero bytes in a log
    // come out unchanged.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace

HANDHELD_COMMAND("create", "[--profile NAME]", Create,
                 "make a new device from data/profiles/NAME.ini (qvga)");
HANDHELD_COMMAND("log", "NAME", Log, "print a log file of the device", LogNames);

}  // namespace handheld
