// Registry text in the usual ".reg" form, for seeding devices and for tests. Platform side
// only: the deliverables never call these.
//
// Accepted text: the header "REGEDIT4" or "Windows Registry Editor Version 5.00"; sections
// "[HKEY_LOCAL_MACHINE\Key\Path]" (also HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS and the
// short forms HKLM, HKCU, HKCR, HKU) that create the key, "[-HKEY_...\Path]" that deletes it with
// everything below; value lines "name"=DATA or @=DATA for the default value, where DATA is
// "text" (escapes \\ and \"; stored as UTF-16 with a terminating zero), dword:0000000f,
// hex:01,02 (REG_BINARY), hex(N):.. (type N in hexadecimal, the bytes exactly as stored), or
// - to delete the value. Numbers are hexadecimal and may have leading zeros as long as the value
// fits (dword:000000001 is 1). A line ending in a backslash continues on the next line; lines
// starting with ';' are comments.
//
// Encodings, as the registry editor reads its files: a byte order mark makes the text UTF-16LE
// or UTF-8; without one, text that is valid UTF-8 throughout is UTF-8 (what RegExportText and
// hand-written files hold), any other text is single-byte text of the system code page
// (Windows-1252, see FromSystemCodePage), as REGEDIT4 files published for the handheld are. A DOS
// end-of-file mark (0x1A) at the end of the text is ignored. An error names the line and the
// byte, character or limit that stopped the import.
#pragma once

#include <string>

namespace ce {

// Applies the text (the bytes of a ".reg" file) to the current device's registry as one
// transaction: either every line takes effect or none. On failure returns false with a message
// such as "line 7: expected '=', found ':'" or "line 3: key deeper than 512 levels".
bool RegImportText(const std::string& bytes, std::string& error);

// The whole registry of the current device as REGEDIT4 text (UTF-8), keys and values in creation
// order. Importing it into an empty registry gives back exactly the same keys, types and bytes.
// Empty when the registry cannot be read.
std::string RegExportText();

}  // namespace ce
