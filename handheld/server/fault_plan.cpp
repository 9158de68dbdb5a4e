// FaultPlan: arming, clearing and taking injected faults.
#include "server/fault_plan.h"

namespace handheld {

// Keeps every armed fault in one map keyed by the pair of area and operation, so an operation
// holds one fault at most. Arm writes or erases an entry and Take uses up one failure of it.
// ErrorOf and CallsLeft read through Find, so asking about a fault never spends a call.
void FaultPlan::Arm(std::string_view area, std::string_view operation, uint32_t error,
                    uint32_t count) {
    Key key{std::string(area), std::string(operation)};
    if (error == 0) {
        faults_.erase(key);
        return;
    }
    faults_[key] = Fault{error, count};
}

void FaultPlan::Clear(std::string_view area) {
    if (area.empty()) {
        faults_.clear();
        return;
    }
    std::erase_if(faults_, [area](const auto& entry) { return entry.first.first == area; });
}

uint32_t FaultPlan::Take(std::string_view area, std::string_view operation) {
    auto it = faults_.find(Key{std::string(area), std::string(operation)});
    if (it == faults_.end()) return 0;
    // Copied before the countdown, because the erase below destroys the entry. With a count of 2
    // the first call leaves 1, the second erases the entry and still returns the error, and the
    // third gets 0.
    uint32_t error = it->second.error;
    // A counted fault disarms itself with its last call.
    if (it->second.callsLeft > 0 && --it->second.callsLeft == 0) faults_.erase(it);
    return error;
}

const FaultPlan::Fault* FaultPlan::Find(std::string_view area, std::string_view operation) const {
    auto it = faults_.find(Key{std::string(area), std::string(operation)});
    return it == faults_.end() ? nullptr : &it->second;
}

uint32_t FaultPlan::ErrorOf(std::string_view area, std::string_view operation) const {
    const Fault* fault = Find(area, operation);
    return fault ? fault->error : 0;
}

uint32_t FaultPlan::CallsLeft(std::string_view area, std::string_view operation) const {
    const Fault* fault = Find(area, operation);
    return fault ? fault->callsLeft : 0;
}

}  // namespace handheld
