// Starting device programs (CreateProcessW and the program part of ShellExecuteEx), opening
// and ending device processes. The device server starts and ends them; a process handle here
// names the process by its id.
#include "kernel/kernel_object.h"
#include "server_link/thread_link.h"

#include <ce/process.h>
#include <ce/shell.h>
#include <ce/wstring.h>

#include <memory>
#include <string>

using ce::window::ThreadLink;
using proto::MessageId;

namespace {

class ProcessObject : public ce::kernel::Object {
  public:
    explicit ProcessObject(DWORD pid) : pid_(pid) {}
    DWORD pid() const { return pid_; }

  private:
    DWORD pid_;
};

std::shared_ptr<ProcessObject> FindProcess(HANDLE handle) {
    auto object = std::dynamic_pointer_cast<ProcessObject>(ce::kernel::Find(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// A bare program name ("iexplore.exe") lives in \Windows.
std::u16string ProgramPath(std::u16string_view file) {
    if (file.find(u'\\') == std::u16string_view::npos) return u"\\Windows\\" + std::u16string(file);
    return std::u16string(file);
}

// Asks the server to start the program; its pid, or 0 with the last error set.
DWORD Start(const std::u16string& program, const std::u16string& parameters) {
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return 0;
    auto spawn = proto::Zeroed<proto::Spawn>();
    if (program.empty() || !proto::Fits(spawn.program, program) ||
        !proto::Fits(spawn.args, parameters)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    proto::SetText(spawn.program, program);
    proto::SetText(spawn.args, parameters);
    uint32_t error = 0;
    auto pid = static_cast<DWORD>(link->RequestValue<MessageId::Spawn>(spawn, 0, &error));
    if (pid == 0) SetLastError(error != 0 ? error : ERROR_FILE_NOT_FOUND);
    return pid;
}

bool IsRunning(DWORD pid) {
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return false;
    auto ref = proto::Zeroed<proto::ProcessRef>();
    ref.pid = static_cast<int32_t>(pid);
    return link->RequestValue<MessageId::QueryProcess>(ref, 0) != 0;
}

}  // namespace

extern "C" {

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION processInformation) {
    std::u16string program = applicationName ? applicationName : u"";
    std::u16string parameters = commandLine ? commandLine : u"";
    if (program.empty()) {
        // The program is the first word of the command line (quoted when it has blanks).
        size_t start = parameters.find_first_not_of(u' ');
        if (start == std::u16string::npos) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        size_t end;
        if (parameters[start] == u'"') {
            end = parameters.find(u'"', start + 1);
            program =
                parameters.substr(start + 1, end == std::u16string::npos ? end : end - start - 1);
            end = end == std::u16string::npos ? end : end + 1;
        } else {
            end = parameters.find(u' ', start);
            program = parameters.substr(start, end == std::u16string::npos ? end : end - start);
        }
        parameters = end == std::u16string::npos ? u"" : parameters.substr(end);
    }
    DWORD pid = Start(ProgramPath(program), parameters);
    if (pid == 0) return FALSE;
    if (processInformation != nullptr) {
        *processInformation = PROCESS_INFORMATION{};
        processInformation->hProcess = ce::kernel::Insert(std::make_shared<ProcessObject>(pid));
        processInformation->dwProcessId = pid;
    }
    return TRUE;
}

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info) {
    if (info == nullptr || info->lpFile == nullptr || info->lpFile[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD pid = Start(ProgramPath(info->lpFile), info->lpParameters ? info->lpParameters : u"");
    if (pid == 0) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(uintptr_t{2});  // SE_ERR_FNF
        return FALSE;
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(uintptr_t{33});  // above 32: success
    info->hProcess = nullptr;
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
        info->hProcess = ce::kernel::Insert(std::make_shared<ProcessObject>(pid));
    }
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    if (processId == 0 || !IsRunning(processId)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return ce::kernel::Insert(std::make_shared<ProcessObject>(processId));
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    auto object = FindProcess(process);
    if (!object) return FALSE;
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return FALSE;
    auto ref = proto::Zeroed<proto::ProcessRef>();
    ref.pid = static_cast<int32_t>(object->pid());
    ref.exitCode = exitCode;
    uint32_t error = 0;
    if (link->RequestValue<MessageId::TerminateProcess>(ref, 0, &error) == 0) {
        SetLastError(error != 0 ? error : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto object = FindProcess(process);
    if (!object || exitCode == nullptr) return FALSE;
    *exitCode = IsRunning(object->pid()) ? STILL_ACTIVE : 0;
    return TRUE;
}

}  // extern "C"
