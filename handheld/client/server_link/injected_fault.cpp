// TakeInjectedFault: one TakeFault request through the calling thread's connection.
#include "server_link/injected_fault.h"

#include "server_link/thread_link.h"

#include <ce/wstring.h>

namespace ce {

uint32_t TakeInjectedFault(std::string_view area, std::string_view operation) {
    auto request = proto::Zeroed<proto::TakeFault>();
    std::u16string areaText = FromUtf8(area);
    std::u16string operationText = FromUtf8(operation);
    // A name too long for its request field yields 0 before anything is sent, so no counted fault
    // is used up.
    if (!proto::Fits(request.area, areaText) || !proto::Fits(request.operation, operationText)) {
        return 0;
    }
    proto::SetText(request.area, areaText);
    proto::SetText(request.operation, operationText);
    // Saved before Get, which sets ERROR_NOT_READY when it cannot connect; window procedures run
    // during the wait may change it too.
    DWORD lastError = GetLastError();
    window::ThreadLink* link = window::ThreadLink::Get();
    // Fallback 0 makes a connection lost mid-request read as no fault.
    int64_t error = link ? link->RequestValue<proto::MessageId::TakeFault>(request, 0) : 0;
    SetLastError(lastError);
    return static_cast<uint32_t>(error);
}

}  // namespace ce
