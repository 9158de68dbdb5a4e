// Installing Sonvane into a device: laying the built programs, the artwork, sounds, strings and
// help pages into the device's file system where the install layout (data/install/layout.txt)
// puts them, importing the install keys and running Primset, as the installation package does
// on the handheld. `handheld install` and `handheld run` use it.
#pragma once

#include <string>
#include <vector>

namespace handheld {

// The build folder the deliverables are laid from: HANDHELD_BUILD_DIR when set, else the one
// compiled into the command (where `handheld` itself was built).
std::string DefaultBuildDir();

// The repository's data folder: HANDHELD_DATA_DIR when set, else the one compiled in.
std::string RepositoryDataDir();

struct InstallReport {
    std::vector<std::string> installed;  // device paths of everything laid, in UTF-8
    std::string items;  // the artwork set Primset kept: "Items_qvga" or "Items_vga"
};

// Installs (or updates) Sonvane in the current device (ce::DeviceRoot()). The device must exist;
// the required built files must be present in buildDir. An existing installation keeps its
// "config.dat", "shell.dat" and every registry value that is already set. False with a message
// naming what is wrong; an interrupted install can simply be run again.
bool InstallIntoDevice(const std::string& buildDir, InstallReport& report, std::string& error);
bool InstallIntoDevice(const std::string& buildDir, std::string& error);

// True when the current device holds an installation: the "InstallPath" value exists and the
// application is in the install folder.
bool IsSonvaneInstalled();

// True when Sonvane's programs write their logs: the REG_DWORD "EnableDebug" of the product's key
// is set and not 0 (the programs read it when they start).
bool AreSonvaneLogsOn();

// True when a program, sound, string file or help page of buildDir (and the repository's data)
// is newer than its copy on the current device, or has no copy there: the build changed since
// the last install. The artwork is not compared (Primset moves it).
bool IsBuildNewerThanDevice(const std::string& buildDir);

// Creates the device with the profile (empty: the default) when there is none, then installs
// Sonvane when it is not installed yet. Must be called from the `handheld` command itself: the
// device is made by running `handheld create`.
bool EnsureDeviceInstalled(const std::string& profile, const std::string& buildDir,
                           std::string& error);

}  // namespace handheld
