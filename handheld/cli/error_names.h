// The platform's error numbers by name, for what the command says (ERROR_FILE_NOT_FOUND rather
// than a bare 2) and for what it is told (`handheld bt fail radio ERROR_NOT_READY`).
#pragma once

#include <cstdint>
#include <string>

namespace handheld {

// "ERROR_FILE_NOT_FOUND (2)"; "error 4242" for a number without a name.
std::string ErrorText(uint32_t error);
// The number of a name such as ERROR_NOT_READY; false for a name the platform does not have.
bool ErrorByName(const std::string& name, uint32_t& error);

}  // namespace handheld
