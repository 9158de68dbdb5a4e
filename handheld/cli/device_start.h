// What `handheld run` does around the device server: before it, a device with Sonvane installed
// (made, installed or brought up to date with the build the command comes from); after it
// answers, the programs a handheld starts by itself; and a log of how long each step took.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace handheld {

// The device path of the platform's Today screen program, which loads the Today item.
inline constexpr const char16_t* kTodayScreenProgram = u"\\Windows\\today.exe";
// The monitor, which no deliverable starts: the handheld starts it with the device.
inline constexpr const char16_t* kMonitorProgram = u"\\Program Files\\Sonvane\\SVMonitor.exe";
// The monitor's hidden window, which the Today screen waits for (at most this long).
inline constexpr const char16_t* kMonitorWindowClass = u"Sonvane.monitorWND";
inline constexpr std::chrono::seconds kMonitorWindowPatience{3};

// Creates the device with the profile when there is none and installs Sonvane from buildDir
// when it is not installed, or again when a built program is newer than its copy on the device
// (a rebuild followed by `handheld run` runs what was just built; settings are kept). installed
// tells whether an install ran.
bool PrepareDevice(const std::string& profile, const std::string& buildDir, bool& installed,
                   std::string& error);

// Starts, on the running server, the Today screen and then the monitor, each only when its file
// is on the device: a device without them (or a build that does not make them yet) still runs,
// and a later install that lays them makes the next run start them. Returns the device paths
// started, in UTF-8; a program whose file is there but does not start is an error.
bool StartDevicePrograms(std::vector<std::string>& started, std::string& error);

// Appends one line, with the time, to <root>/run.log: the command's own account of a run, kept
// apart from server.log, which the server writes.
void AppendRunLog(const std::string& line);

// Milliseconds since a moment, for the run log.
long long MillisecondsSince(std::chrono::steady_clock::time_point since);

}  // namespace handheld
