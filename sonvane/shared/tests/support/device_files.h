// Helpers for the tests of the deliverables that run on an in-process device: the device's
// files as host files, a strings file whose every text names its key, and single registry
// values read back. Test code only; no deliverable links it.
#pragma once

#include "tests/support/in_process_device.h"

#include <ce/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace sonvanetest {

// The host path of a device path ("\Program Files\Sonvane\shell.dat") inside the device's fs/.
std::filesystem::path HostPathOf(const handheld::InProcessDevice& device,
                                 const std::u16string& devicePath);
// A device file's bytes (empty when it is missing), and writing one (its folders are made).
std::string ReadDeviceFile(const handheld::InProcessDevice& device,
                           const std::u16string& devicePath);
void WriteDeviceFile(const handheld::InProcessDevice& device, const std::u16string& devicePath,
                     const std::string& bytes);

// UTF-16LE bytes of a text, as the device's text files hold it.
std::string Utf16Bytes(const std::u16string& text);

// The text the strings file of WriteKeyNamedStrings holds for a key: "text " + key.
std::u16string KeyNamedText(const std::u16string& key);
// Writes "strings\strings.en.xml" in installFolder with an entry for each key S01 to S70 whose
// text names the key, so that what a program shows tells which key it looked up.
void WriteKeyNamedStrings(const handheld::InProcessDevice& device,
                          const std::u16string& installFolder);

// A REG_SZ value (without its zero) or a REG_DWORD value; nothing when missing or of another type.
std::optional<std::u16string> ReadRegText(HKEY root, const WCHAR* key, const WCHAR* name);
std::optional<DWORD> ReadRegDword(HKEY root, const WCHAR* key, const WCHAR* name);

}  // namespace sonvanetest
