// Laying an installation into a device in the order of its layout (install_layout.h): the
// checks before anything is written, the copying, the install keys, Primset, and the check of
// what Primset left.
#include "installer.h"
#include "error_names.h"

#include "command.h"
#include "file_laying.h"
#include "install_keys.h"
#include "install_layout.h"

#include <ce/handheld.h>
#include <ce/registry.h>
#include <ce/wstring.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

extern char** environ;

namespace handheld {
namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kProductKey = u"Software\\Kavrel\\Sonvane";
// Primset renames a folder and deletes another, create makes a few folders; a program that
// takes far longer than that hangs.
constexpr auto kProgramTimeLimit = std::chrono::seconds(60);
constexpr const char* kPhoneServicesLibrary = "ossvcs.dll";

// One file of the installation: where the build or the repository holds it and where it goes.
struct Piece {
    LayoutSource source;
    std::u16string folder;  // device folder
    std::string name;       // file name on the device
    bool required;
};

std::u16string Join(const std::u16string& folder, const std::string& name) {
    return folder + u"\\" + ce::FromUtf8(name);
}

std::string BuildHint(const std::string& buildDir) {
    return "; build it first: cmake --build " + buildDir +
           " --target main zuro ParlinkDll Primset data_artwork data_sounds";
}

// How to get a missing source: build it, or point at the repository's data.
std::string MissingHint(const LayoutSource& source, const std::string& buildDir) {
    return source.built ? BuildHint(buildDir)
                        : " (set HANDHELD_DATA_DIR to the repository's data folder)";
}

// The programs: each from the first of its sources that exists (the last when none does, so
// that a missing one is named).
std::vector<Piece> ProgramPieces(const InstallLayout& layout) {
    std::vector<Piece> pieces;
    for (const LayoutProgram& program : layout.programs) {
        // The phone-services library is the platform's from OS version 5 on; older devices
        // have none, and programs tell the two apart by it.
        if (program.name == kPhoneServicesLibrary && ce::Profile().osMajor < 5) continue;
        const LayoutSource* chosen = &program.sources.back();
        std::error_code ec;
        for (const LayoutSource& source : program.sources) {
            if (fs::exists(source.path, ec)) {
                chosen = &source;
                break;
            }
        }
        pieces.push_back({*chosen, program.folder, program.name, program.required});
    }
    return pieces;
}

// The files of a folder that match, sorted; empty when there are none (or no folder).
std::vector<Piece> FilesOf(const LayoutFiles& from) {
    std::vector<Piece> pieces;
    std::error_code ec;
    for (fs::directory_iterator it(from.source.path, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(ec) || name.size() < from.prefix.size() + from.extension.size())
            continue;
        if (name.compare(0, from.prefix.size(), from.prefix) != 0 ||
            name.compare(name.size() - from.extension.size(), from.extension.size(),
                         from.extension) != 0)
            continue;
        pieces.push_back({{it->path(), from.source.built}, from.folder, name, true});
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.name < b.name; });
    return pieces;
}

bool MapOrFail(const std::u16string& devicePath, std::string& hostPath, std::string& error) {
    DWORD code = 0;
    if (ce::MapDevicePath(devicePath, hostPath, code)) return true;
    error = "cannot reach " + ce::ToUtf8(devicePath) + " on the device: " + ErrorText(code);
    return false;
}

bool MakeDeviceFolder(const std::u16string& devicePath, fs::path& host, std::string& error) {
    std::string hostPath;
    if (!MapOrFail(devicePath, hostPath, error)) return false;
    std::error_code ec;
    fs::create_directories(hostPath, ec);
    if (ec || !fs::is_directory(hostPath, ec)) {
        error = "cannot make " + ce::ToUtf8(devicePath) + " on the device (" + hostPath + ")";
        return false;
    }
    host = hostPath;
    return true;
}

bool SameContent(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
    std::string first, second;
    return ReadWholeFile(a, first) && ReadWholeFile(b, second) && first == second;
}

// The environment of a device program: this process's, with the device and the program named.
std::vector<std::string> DeviceProgramEnvironment(const std::u16string& devicePath) {
    std::vector<std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "HANDHELD_ROOT=", 14) == 0) continue;
        if (std::strncmp(*entry, "HANDHELD_PROGRAM=", 17) == 0) continue;
        environment.emplace_back(*entry);
    }
    environment.push_back("HANDHELD_ROOT=" + ce::DeviceRoot());
    environment.push_back("HANDHELD_PROGRAM=" + ce::ToUtf8(devicePath));
    return environment;
}

// Runs a program and waits for it. Its output goes to standard error (or nowhere when quiet), so
// that the command's own output stays one JSON line. -1 with a message when it cannot run or
// does not end in time.
int RunAndWait(const std::string& hostPath, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, bool quiet, std::string& error) {
    std::vector<std::string> words = arguments;
    std::vector<char*> argv, envp;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, 2, 1);
    }
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, hostPath.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        error = "cannot start " + hostPath + ": " + std::strerror(failed);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + kProgramTimeLimit;
    auto pause = std::chrono::microseconds(200);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            error = "lost " + hostPath + ": " + std::strerror(errno);
            return -1;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            error = hostPath + " did not end within " + std::to_string(kProgramTimeLimit.count()) +
                    " seconds";
            return -1;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    if (WIFSIGNALED(status)) {
        error = hostPath + " was ended by signal " + std::to_string(WTERMSIG(status));
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs Primset from where the layout lays it.
bool RunPrimset(const InstallLayout& layout, std::string& error) {
    std::u16string devicePath;
    for (const LayoutProgram& program : layout.programs)
        if (program.name == kPrimsetName) devicePath = Join(program.folder, program.name);
    std::string hostPath;
    if (!MapOrFail(devicePath, hostPath, error)) return false;
    std::string runError;
    const int exitCode =
        RunAndWait(hostPath, {hostPath}, DeviceProgramEnvironment(devicePath), false, runError);
    if (!runError.empty()) {
        error = "Primset failed: " + runError;
        return false;
    }
    if (exitCode != 1) {
        error = "Primset ended with exit code " + std::to_string(exitCode) + " instead of 1";
        return false;
    }
    return true;
}

// The "Items" folder Primset makes beside the artwork sets.
std::u16string ItemsFolder(const InstallLayout& layout) {
    return Join(layout.artwork.front().folder, "Items");
}

// Which set Primset kept as "Items": the one whose files "Items" holds. The sets are told apart
// by the first file in which only one of them matches "Items".
bool KeptArtworkSet(const InstallLayout& layout, std::string& kept, std::string& error) {
    std::string itemsHost;
    if (!MapOrFail(ItemsFolder(layout), itemsHost, error)) return false;
    std::error_code ec;
    if (!fs::is_directory(itemsHost, ec)) {
        std::string folderHost;
        if (!MapOrFail(layout.artwork.front().folder, folderHost, error)) return false;
        error = "Primset left no Items folder in " + folderHost;
        return false;
    }
    for (const LayoutArtwork& set : layout.artwork) {
        std::string leftHost;
        if (!MapOrFail(Join(set.folder, set.name), leftHost, error)) return false;
        if (fs::exists(leftHost, ec)) {
            error = "Primset left the artwork set " + set.name + " in place";
            return false;
        }
    }
    std::vector<fs::path> names;
    for (fs::directory_iterator it(layout.artwork.front().source.path, ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename());
    std::sort(names.begin(), names.end());
    for (const fs::path& name : names) {
        std::vector<const LayoutArtwork*> matching;
        for (const LayoutArtwork& set : layout.artwork)
            if (SameContent(set.source.path / name, fs::path(itemsHost) / name))
                matching.push_back(&set);
        if (matching.size() == 1) {
            kept = matching.front()->name;
            return true;
        }
        if (matching.empty()) break;
    }
    error = "the Items folder Primset left holds none of the artwork sets";
    return false;
}

bool DeviceExists(std::string& error) {
    const fs::path root = ce::DeviceRoot();
    std::error_code ec;
    if (fs::is_regular_file(root / "device.ini", ec) && fs::is_directory(root / "fs", ec))
        return true;
    error = "no device at " + root.string() + ": run `handheld create` first";
    return false;
}

}  // namespace

std::string DefaultBuildDir() {
    const char* fromEnvironment = std::getenv("HANDHELD_BUILD_DIR");
    if (fromEnvironment != nullptr && *fromEnvironment != 0) return fromEnvironment;
    return SONVANE_BINARY_DIR;
}

std::string RepositoryDataDir() {
    const char* fromEnvironment = std::getenv("HANDHELD_DATA_DIR");
    if (fromEnvironment != nullptr && *fromEnvironment != 0) return fromEnvironment;
    return SONVANE_DATA_DIR;
}

bool InstallIntoDevice(const std::string& buildDir, InstallReport& report, std::string& error) {
    report = InstallReport{};
    if (!DeviceExists(error)) return false;
    std::error_code ec;
    const fs::path build = buildDir;
    if (!fs::is_directory(build, ec)) {
        error = "no build folder " + buildDir;
        return false;
    }
    const fs::path data = RepositoryDataDir();
    InstallLayout layout;
    if (!ReadInstallLayout(InstallLayoutFile(data), build, data, layout, error)) return false;

    // Everything is checked before anything is written.
    std::vector<Piece> pieces = ProgramPieces(layout);
    for (const Piece& piece : pieces) {
        if (piece.required && !fs::is_regular_file(piece.source.path, ec)) {
            error = "missing built file " + piece.source.path.string() +
                    MissingHint(piece.source, buildDir);
            return false;
        }
    }
    for (const LayoutSource& needed : layout.needed) {
        if (!fs::is_regular_file(needed.path, ec)) {
            error = "missing built file " + needed.path.string() + MissingHint(needed, buildDir);
            return false;
        }
    }
    for (const LayoutFiles& folder : layout.files) {
        std::vector<Piece> files = FilesOf(folder);
        if (files.empty()) {
            error = "missing " +
                    (folder.source.path / (folder.prefix + "*" + folder.extension)).string() +
                    MissingHint(folder.source, buildDir);
            return false;
        }
        pieces.insert(pieces.end(), files.begin(), files.end());
    }
    std::string installKeys;
    if (!ReadWholeFile(layout.keys.path, installKeys) || installKeys.empty()) {
        error = "cannot read the install keys " + layout.keys.path.string();
        return false;
    }

    // The folders, cleared of what an interrupted install left.
    std::set<std::u16string> folders;
    for (const Piece& piece : pieces) folders.insert(piece.folder);
    for (const LayoutArtwork& set : layout.artwork) folders.insert(set.folder);
    for (const std::u16string& folder : folders) {
        fs::path host;
        if (!MakeDeviceFolder(folder, host, error)) return false;
        RemoveLayingLeftovers(host);
    }

    for (const Piece& piece : pieces) {
        if (!piece.required && !fs::is_regular_file(piece.source.path, ec)) continue;
        const std::u16string devicePath = Join(piece.folder, piece.name);
        std::string target;
        if (!MapOrFail(devicePath, target, error)) return false;
        if (!LayFile(piece.source.path, target, error)) return false;
        report.installed.push_back(ce::ToUtf8(devicePath));
    }

    // Every artwork set again, whatever Primset made of them last time; the old "Items" goes
    // only once all are complete, since Primset does not rename over an existing folder.
    for (const LayoutArtwork& set : layout.artwork) {
        std::string target;
        if (!MapOrFail(Join(set.folder, set.name), target, error)) return false;
        if (!LayFolder(set.source.path, target, error)) return false;
    }
    std::string itemsHost;
    if (!MapOrFail(ItemsFolder(layout), itemsHost, error)) return false;
    fs::remove_all(itemsHost, ec);
    if (ec) {
        error = "cannot remove the old artwork " + itemsHost + ": " + ec.message();
        return false;
    }

    if (!ImportInstallKeys(installKeys, error)) return false;
    if (!RunPrimset(layout, error)) return false;
    if (!KeptArtworkSet(layout, report.items, error)) return false;
    report.installed.push_back(ce::ToUtf8(ItemsFolder(layout)));
    return true;
}

bool InstallIntoDevice(const std::string& buildDir, std::string& error) {
    InstallReport ignored;
    return InstallIntoDevice(buildDir, ignored, error);
}

bool IsSonvaneInstalled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    WCHAR folder[MAX_PATH] = {};
    DWORD type = 0, size = sizeof folder - sizeof(WCHAR);
    const LONG read = RegQueryValueExW(key, u"InstallPath", nullptr, &type,
                                       reinterpret_cast<BYTE*>(folder), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_SZ || folder[0] == 0) return false;
    std::string hostPath;
    DWORD code = 0;
    if (!ce::MapDevicePath(std::u16string(folder) + u"\\main.exe", hostPath, code)) return false;
    std::error_code ec;
    return fs::is_regular_file(hostPath, ec);
}

bool AreSonvaneLogsOn() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD value = 0, type = 0, size = sizeof value;
    const LONG read = RegQueryValueExW(key, u"EnableDebug", nullptr, &type,
                                       reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS && type == REG_DWORD && value != 0;
}

bool IsBuildNewerThanDevice(const std::string& buildDir) {
    const fs::path data = RepositoryDataDir();
    InstallLayout layout;
    std::string unreadable;
    // A layout that cannot be read makes the install run, and say what is wrong with it.
    if (!ReadInstallLayout(InstallLayoutFile(data), buildDir, data, layout, unreadable))
        return true;
    std::vector<Piece> pieces = ProgramPieces(layout);
    for (const LayoutFiles& folder : layout.files) {
        std::vector<Piece> files = FilesOf(folder);
        pieces.insert(pieces.end(), files.begin(), files.end());
    }
    for (const Piece& piece : pieces) {
        std::error_code ec;
        const auto built = fs::last_write_time(piece.source.path, ec);
        if (ec) continue;  // not built: nothing newer to lay
        std::string target;
        DWORD code = 0;
        if (!ce::MapDevicePath(Join(piece.folder, piece.name), target, code)) return true;
        const auto laid = fs::last_write_time(target, ec);
        // Laying writes a new file, so an unchanged build is always older than its copy.
        if (ec || built > laid) return true;
    }
    return false;
}

bool EnsureDeviceInstalled(const std::string& profile, const std::string& buildDir,
                           std::string& error) {
    std::string noDevice;
    if (!DeviceExists(noDevice)) {
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        // Only the handheld command understands "create"; any other program run this way
        // would come back here and start itself again.
        if (ec || self.filename() != "handheld") {
            error = "cannot create the device: this is not the handheld command";
            return false;
        }
        std::vector<std::string> words = {self.string(), "--root", ce::DeviceRoot(), "create"};
        if (!profile.empty()) words.insert(words.end(), {"--profile", profile});
        std::vector<std::string> environment;
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
            environment.emplace_back(*entry);
        std::string runError;
        const int created = RunAndWait(self.string(), words, environment, true, runError);
        if (created != 0) {
            error = "cannot create the device" +
                    (profile.empty() ? std::string() : " with the profile " + profile) +
                    (runError.empty() ? std::string() : ": " + runError);
            return false;
        }
        ce::ReloadProfile();
    }
    if (IsSonvaneInstalled()) return true;
    return InstallIntoDevice(buildDir, error);
}

}  // namespace handheld
