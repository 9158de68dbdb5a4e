// Reading the named profiles and comparing a device with one (device_profiles.h).
#include "device_profiles.h"

#include "command.h"
#include "installer.h"

#include <ce/wstring.h>

#include <filesystem>

namespace handheld {
namespace {

namespace fs = std::filesystem;

// With neither dots nor slashes allowed, a name such as ../x cannot lead out of the profiles
// folder when ReadNamedProfile builds a path from it.
bool IsProfileName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Platform and screen size, for example "PocketPC 240x320", used to show both sides of a profile
// mismatch.
std::string Describe(const ce::DeviceProfile& profile) {
    return ce::ToUtf8(profile.platformType) + " " + std::to_string(profile.screenWidth) + "x" +
           std::to_string(profile.screenHeight);
}

}  // namespace

bool ReadNamedProfile(const std::string& name, std::string& text, ce::DeviceProfile& parsed,
                      std::string& error) {
    // Must come before the path is built, since the name goes into it unchanged.
    if (!IsProfileName(name)) {
        error = "unknown profile '" + name + "'";
        return false;
    }
    const fs::path file = fs::path(RepositoryDataDir()) / "profiles" / (name + ".ini");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || !ReadWholeFile(file, text)) {
        error = "unknown profile '" + name + "' (no " + file.string() + ")";
        return false;
    }
    if (!ce::ParseProfile(text, parsed, error)) {
        // The right side is put together before the assignment, so the parser's own reason
        // survives as the end of the message.
        error = "profile '" + name + "': " + error;
        return false;
    }
    return true;
}

bool DeviceHasProfile(const std::string& name, std::string& error) {
    std::string wanted;
    ce::DeviceProfile wantedProfile;
    if (!ReadNamedProfile(name, wanted, wantedProfile, error)) return false;
    std::string present;
    ReadWholeFile(fs::path(ce::DeviceRoot()) / "device.ini", present);
    // The texts are compared, not the parsed values, so even an edited comment in device.ini
    // counts as a different profile.
    if (present == wanted) return true;
    ce::DeviceProfile presentProfile;
    std::string unused;
    // The parser's reason is dropped; a device.ini that does not parse is simply shown as
    // "unreadable".
    const std::string shown =
        ce::ParseProfile(present, presentProfile, unused) ? Describe(presentProfile) : "unreadable";
    error = "the device at " + ce::DeviceRoot() + " was made with another profile (" + shown +
            "), not '" + name + "' (" + Describe(wantedProfile) +
            "); a profile is chosen when a device is made: leave out --profile, or give a new "
            "--root";
    return false;
}

}  // namespace handheld
