// The table of the platform's error names (error_names.h), made from the platform's own
// declarations so that a name and its number cannot drift apart.
#include "error_names.h"

#include <ce/bluetooth.h>
#include <ce/files.h>
#include <ce/module.h>
#include <ce/resource.h>
#include <ce/types.h>

#include <string_view>

namespace handheld {
namespace {

// Each entry is built by HANDHELD_ERROR from a single identifier: #name turns it into the text and
// the bare name gives the number, so adding an error takes one line in the table. The name must be
// declared by one of the included platform headers, or the table does not compile.
struct ErrorName {
    // A view of a string literal, which lives as long as the program, so no entry owns or copies
    // text.
    std::string_view name;
    uint32_t error;
};

// clang-format off
#define HANDHELD_ERROR(name) ErrorName{#name, name}
// clang-format on
constexpr ErrorName kErrorNames[] = {
    HANDHELD_ERROR(ERROR_SUCCESS),
    HANDHELD_ERROR(ERROR_INVALID_FUNCTION),
    HANDHELD_ERROR(ERROR_FILE_NOT_FOUND),
    HANDHELD_ERROR(ERROR_PATH_NOT_FOUND),
    HANDHELD_ERROR(ERROR_TOO_MANY_OPEN_FILES),
    HANDHELD_ERROR(ERROR_ACCESS_DENIED),
    HANDHELD_ERROR(ERROR_INVALID_HANDLE),
    HANDHELD_ERROR(ERROR_NOT_ENOUGH_MEMORY),
    HANDHELD_ERROR(ERROR_OUTOFMEMORY),
    HANDHELD_ERROR(ERROR_NOT_SAME_DEVICE),
    HANDHELD_ERROR(ERROR_NO_MORE_FILES),
    HANDHELD_ERROR(ERROR_NOT_READY),
    HANDHELD_ERROR(ERROR_GEN_FAILURE),
    HANDHELD_ERROR(ERROR_SHARING_VIOLATION),
    HANDHELD_ERROR(ERROR_NOT_SUPPORTED),
    HANDHELD_ERROR(ERROR_FILE_EXISTS),
    HANDHELD_ERROR(ERROR_INVALID_PARAMETER),
    HANDHELD_ERROR(ERROR_BROKEN_PIPE),
    HANDHELD_ERROR(ERROR_DISK_FULL),
    HANDHELD_ERROR(ERROR_INSUFFICIENT_BUFFER),
    HANDHELD_ERROR(ERROR_INVALID_NAME),
    HANDHELD_ERROR(ERROR_MOD_NOT_FOUND),
    HANDHELD_ERROR(ERROR_PROC_NOT_FOUND),
    HANDHELD_ERROR(ERROR_DIR_NOT_EMPTY),
    HANDHELD_ERROR(ERROR_BUSY),
    HANDHELD_ERROR(ERROR_ALREADY_EXISTS),
    HANDHELD_ERROR(ERROR_BAD_EXE_FORMAT),
    HANDHELD_ERROR(ERROR_FILENAME_EXCED_RANGE),
    HANDHELD_ERROR(ERROR_MORE_DATA),
    HANDHELD_ERROR(WAIT_TIMEOUT),
    HANDHELD_ERROR(ERROR_NO_MORE_ITEMS),
    HANDHELD_ERROR(ERROR_DIRECTORY),
    HANDHELD_ERROR(ERROR_BADDB),
    HANDHELD_ERROR(ERROR_BADKEY),
    HANDHELD_ERROR(ERROR_CANTOPEN),
    HANDHELD_ERROR(ERROR_CANTREAD),
    HANDHELD_ERROR(ERROR_CANTWRITE),
    HANDHELD_ERROR(ERROR_REGISTRY_IO_FAILED),
    HANDHELD_ERROR(ERROR_KEY_DELETED),
    HANDHELD_ERROR(ERROR_SERVICE_NOT_ACTIVE),
    HANDHELD_ERROR(ERROR_DLL_INIT_FAILED),
    HANDHELD_ERROR(ERROR_SHUTDOWN_IN_PROGRESS),
    HANDHELD_ERROR(ERROR_NOT_FOUND),
    HANDHELD_ERROR(ERROR_NOT_AUTHENTICATED),
    HANDHELD_ERROR(ERROR_INVALID_WINDOW_HANDLE),
    HANDHELD_ERROR(ERROR_CLASS_ALREADY_EXISTS),
    HANDHELD_ERROR(ERROR_CLASS_DOES_NOT_EXIST),
    HANDHELD_ERROR(ERROR_TIMEOUT),
    HANDHELD_ERROR(ERROR_RESOURCE_DATA_NOT_FOUND),
    HANDHELD_ERROR(ERROR_RESOURCE_TYPE_NOT_FOUND),
    HANDHELD_ERROR(ERROR_RESOURCE_NAME_NOT_FOUND),
};
#undef HANDHELD_ERROR

}  // namespace

// Searches the table from the top, so if two names ever share a number, the earlier entry is the
// one shown. For 5 it gives "ERROR_ACCESS_DENIED (5)".
std::string ErrorText(uint32_t error) {
    for (const ErrorName& e : kErrorNames) {
        if (e.error == error) return std::string(e.name) + " (" + std::to_string(error) + ")";
    }
    return "error " + std::to_string(error);
}

// The match is exact, including case and the ERROR_ prefix. On a miss error is left untouched, so
// a caller can go on to try another reading of the same text, as ParseError does. ERROR_SUCCESS is
// in the table and returns true with 0; a caller that needs a real failure has to rule out 0
// itself.
bool ErrorByName(const std::string& name, uint32_t& error) {
    for (const ErrorName& e : kErrorNames) {
        if (e.name == name) {
            error = e.error;
            return true;
        }
    }
    return false;
}

}  // namespace handheld
