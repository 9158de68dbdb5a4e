// Importing the install keys into a device that may already hold them: keys and values the
// device lacks are added, values that are already set (perhaps changed by the user) stay.
#pragma once

#include <string>
#include <vector>

namespace handheld {

// The keys that the sections of a ".reg" text name (deleting sections "[-...]" left out), in a
// normal form: the long root name, single backslashes, no trailing backslash, upper case.
std::vector<std::string> RegTextSectionKeys(const std::string& regText);

// The sections of exported registry text whose keys are among keys (in the normal form above),
// with their value lines, without the text's header.
std::string RegTextSectionsOf(const std::string& exportedText,
                              const std::vector<std::string>& keys);

// Imports installText into the current device's registry in one transaction, then gives back
// every value that the keys it names held before. False with a message.
bool ImportInstallKeys(const std::string& installText, std::string& error);

}  // namespace handheld
