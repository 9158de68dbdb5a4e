// How a platform function of libce that runs inside a program (CoInitializeEx, a serial port's
// open, ...) consults the device's one fault plan, so that `handheld ... fail` and tests can make
// it fail as they make the server's own operations fail.
#pragma once

#include <cstdint>
#include <string_view>

namespace ce {

// The error the fault plan has armed for this call of (area, operation), taking one call of a
// counted fault; 0 when none is armed or no device server runs. The last error is left as it was.
//
//   if (uint32_t error = ce::TakeInjectedFault("com", "CoInitializeEx")) return error;
uint32_t TakeInjectedFault(std::string_view area, std::string_view operation);

}  // namespace ce
