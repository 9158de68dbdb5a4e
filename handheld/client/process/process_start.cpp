// Starting device programs (CreateProcessW and the program part of ShellExecuteEx), opening
// and ending device processes, and their exit codes. The device server starts and ends them;
// a process handle is an object of the server, signalled when the process ends, so it is
// waited on like any other handle.
#include "kernel/server_object.h"
#include "server_link/thread_link.h"

#include <ce/process.h>
#include <ce/shell.h>
#include <ce/wstring.h>

#include <memory>
#include <string>

using ce::window::ThreadLink;
using proto::MessageId;

namespace {

class ProcessObject : public ce::kernel::ServerObject {
  public:
    using ServerObject::ServerObject;
};

std::shared_ptr<ProcessObject> FindProcess(HANDLE handle) {
    auto object = std::dynamic_pointer_cast<ProcessObject>(ce::kernel::Find(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// A handle of this process for the server's process handle (which it closes when it goes).
HANDLE Adopt(uint32_t serverHandle) {
    const NamedObjectBackend* backend = ce::kernel::ServerBackend();
    if (backend == nullptr || serverHandle == 0) return nullptr;
    return ce::kernel::Insert(std::make_shared<ProcessObject>(backend, serverHandle));
}

// A bare program name ("iexplore.exe") lives in \Windows.
std::u16string ProgramPath(std::u16string_view file) {
    if (file.find(u'\\') == std::u16string_view::npos) return u"\\Windows\\" + std::u16string(file);
    return std::u16string(file);
}

// Asks the server to start the program: its pid and the server's handle to it, or pid 0 with
// the last error set.
proto::Spawned Start(const std::u16string& program, const std::u16string& parameters) {
    auto spawned = proto::Zeroed<proto::Spawned>();
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return spawned;
    auto spawn = proto::Zeroed<proto::Spawn>();
    if (program.empty() || !proto::Fits(spawn.program, program) ||
        !proto::Fits(spawn.args, parameters)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return spawned;
    }
    proto::SetText(spawn.program, program);
    proto::SetText(spawn.args, parameters);
    if (!link->Request<MessageId::Spawn>(spawn, spawned)) {
        spawned = proto::Zeroed<proto::Spawned>();
        spawned.error = ERROR_BROKEN_PIPE;
    }
    if (spawned.pid == 0) SetLastError(spawned.error != 0 ? spawned.error : ERROR_FILE_NOT_FOUND);
    return spawned;
}

// Asks the server about the process of a handle: TerminateProcess or QueryProcess.
template <MessageId Id>
bool AskAbout(HANDLE process, uint32_t exitCode, int64_t& value) {
    auto object = FindProcess(process);
    if (!object) return false;
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return false;
    auto ref = proto::Zeroed<proto::ProcessHandle>();
    ref.handle = object->RemoteHandle();
    ref.exitCode = exitCode;
    uint32_t error = 0;
    value = link->RequestValue<Id>(ref, 0, &error);
    if (error != 0) SetLastError(error);
    return error == 0;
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
    proto::Spawned spawned = Start(ProgramPath(program), parameters);
    if (spawned.pid == 0) return FALSE;
    HANDLE handle = Adopt(spawned.handle);
    if (processInformation != nullptr) {
        *processInformation = PROCESS_INFORMATION{};
        processInformation->hProcess = handle;
        processInformation->dwProcessId = static_cast<DWORD>(spawned.pid);
    } else if (handle != nullptr) {
        CloseHandle(handle);
    }
    return TRUE;
}

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info) {
    if (info == nullptr || info->lpFile == nullptr || info->lpFile[0] == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    proto::Spawned spawned =
        Start(ProgramPath(info->lpFile), info->lpParameters ? info->lpParameters : u"");
    if (spawned.pid == 0) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(uintptr_t{2});  // SE_ERR_FNF
        return FALSE;
    }
    info->hInstApp = reinterpret_cast<HINSTANCE>(uintptr_t{33});  // above 32: success
    HANDLE handle = Adopt(spawned.handle);
    info->hProcess = nullptr;
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) {
        info->hProcess = handle;
    } else if (handle != nullptr) {
        CloseHandle(handle);
    }
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return nullptr;
    auto ref = proto::Zeroed<proto::ProcessRef>();
    ref.pid = static_cast<int32_t>(processId);
    proto::EventOpened opened{};
    if (processId == 0 || processId > INT32_MAX ||
        !link->Request<MessageId::OpenProcess>(ref, opened) || opened.id == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Adopt(opened.id);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    int64_t ended = 0;
    if (!AskAbout<MessageId::TerminateProcess>(process, exitCode, ended)) return FALSE;
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t code = 0;
    if (!AskAbout<MessageId::QueryProcess>(process, 0, code)) return FALSE;
    *exitCode = static_cast<DWORD>(code);
    return TRUE;
}

}  // extern "C"

namespace ce {

void ReportExitCode(int exitCode) {
    ThreadLink* link = ThreadLink::Get();
    if (link == nullptr) return;
    auto ref = proto::Zeroed<proto::ProcessRef>();
    ref.exitCode = static_cast<uint32_t>(exitCode);
    link->RequestValue<MessageId::ReportExitCode>(ref, 0);
}

}  // namespace ce
