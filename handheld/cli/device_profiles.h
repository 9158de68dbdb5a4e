// The device profiles of the repository's data folder (data/profiles/NAME.ini): `handheld create`
// makes a device from one, and `handheld run --profile NAME` refuses to run an existing device
// made from another (a profile is the hardware: it never changes under a device).
#pragma once

#include <ce/handheld.h>

#include <string>

namespace handheld {

inline constexpr const char* kDefaultProfile = "qvga";

// The text of a named profile, and the profile it describes; false with a message when the name
// is not a profile's or its file does not parse.
bool ReadNamedProfile(const std::string& name, std::string& text, ce::DeviceProfile& parsed,
                      std::string& error);

// Whether the device at the current root was made from the named profile; false with a message
// saying how they differ (or why the profile cannot be read).
bool DeviceHasProfile(const std::string& name, std::string& error);

}  // namespace handheld
