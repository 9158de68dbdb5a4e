// Loading and saving the menu document ("shell.dat").
#include "shell_document.h"

#include "debug_log.h"
#include "file_replace.h"

#include <ce/files.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Reads the document when the file holds exactly its size. The bytes go to a scratch copy
// first, so a file that shrinks between the size check and the read leaves the caller's
// buffer untouched and counts as invalid.
enum class ShellRead { Missing, Invalid, Loaded };

ShellRead ReadShellFile(const WCHAR* path, ShellDocument* buffer) {
    FILE* file = _wfopen(path, u"rb");
    if (file == nullptr) return ShellRead::Missing;
    ShellRead result = ShellRead::Invalid;
    if (fseek(file, 0, SEEK_END) == 0 && ftell(file) == static_cast<long>(SHELL_DOCUMENT_SIZE) &&
        fseek(file, 0, SEEK_SET) == 0) {
        DebugLog(u"%d bytes loaded.", static_cast<int>(SHELL_DOCUMENT_SIZE));
        std::unique_ptr<ShellDocument> scratch(new (std::nothrow) ShellDocument);
        if (scratch && fread(scratch.get(), 1, SHELL_DOCUMENT_SIZE, file) == SHELL_DOCUMENT_SIZE) {
            std::memcpy(buffer, scratch.get(), SHELL_DOCUMENT_SIZE);
            result = ShellRead::Loaded;
        }
    }
    fclose(file);
    return result;
}

void CopyCutAndZeroFill(WCHAR* field, size_t chars, const WCHAR* text) {
    size_t length = 0;
    if (text != nullptr) {
        while (length < chars - 1 && text[length] != 0) {
            field[length] = text[length];
            ++length;
        }
    }
    std::memset(field + length, 0, (chars - length) * sizeof(WCHAR));
}

}  // namespace

void SetShellTitle(WCHAR (&title)[SHELL_TITLE_CHARS], const WCHAR* text) {
    CopyCutAndZeroFill(title, SHELL_TITLE_CHARS, text);
}

void SetShellAddress(WCHAR (&address)[SHELL_ADDRESS_CHARS], const WCHAR* text) {
    CopyCutAndZeroFill(address, SHELL_ADDRESS_CHARS, text);
}

int CFG_LoadShell(const WCHAR* path, ShellDocument* buffer) {
    if (path == nullptr || buffer == nullptr) return 0;
    DebugLog(u"CFG_LoadShell[%s] call.", path);
    ShellRead read = ReadShellFile(path, buffer);
    if (read == ShellRead::Loaded) return 1;
    if (read == ShellRead::Invalid) DebugLog(u"Invalid file, Restoring default shell.");
    return CFG_SaveShell(path, buffer);
}

int CFG_SaveShell(const WCHAR* path, const ShellDocument* buffer) {
    if (path == nullptr || buffer == nullptr) return 0;
    return ReplaceFileContents(path, buffer, SHELL_DOCUMENT_SIZE, MOVEFILE_REPLACE_EXISTING) ? 1
                                                                                             : 0;
}
