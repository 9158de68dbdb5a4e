// The one fault plan of the whole handheld: each injected fault is {area, operation, error,
// count} ("bt"/"radio"/ERROR_NOT_READY/2: the next two switches of the radio fail), armed by the
// automation endpoint (the SetFault message; `handheld bt fail ...`, `handheld phone fail ...`)
// and consulted by the part of the device that does the operation, or by a platform function
// inside a program (the TakeFault message). As SQLite's tests swap one named system-call entry,
// a test arms one named operation here; nothing else changes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace handheld {

// Areas of the handheld, as the fail commands name them; operations are named by their area.
// Names are short ASCII words (they travel as UTF-16 text and are kept as UTF-8 here).
inline constexpr char kBluetoothArea[] = "bt";
inline constexpr char kPhoneArea[] = "phone";

class FaultPlan {
  public:
    // The next `count` calls of (area, operation) fail with error (count 0: every call until
    // cleared). Replaces what was armed for that operation; error 0 clears it.
    void Arm(std::string_view area, std::string_view operation, uint32_t error, uint32_t count);
    // Clears every fault of an area; of every area when area is empty.
    void Clear(std::string_view area);
    // The error the next call of (area, operation) fails with, or 0 when none is armed. A
    // counted fault disarms itself with its last call.
    uint32_t Take(std::string_view area, std::string_view operation);

    // What is armed for (area, operation): its error (0: nothing) and the calls still to fail
    // (0 with an error armed: every one).
    uint32_t ErrorOf(std::string_view area, std::string_view operation) const;
    uint32_t CallsLeft(std::string_view area, std::string_view operation) const;

  private:
    struct Fault {
        uint32_t error = 0;
        uint32_t callsLeft = 0;
    };
    using Key = std::pair<std::string, std::string>;
    const Fault* Find(std::string_view area, std::string_view operation) const;
    std::map<Key, Fault> faults_;
};

}  // namespace handheld
