// Arbitrary bytes as a strings file: loading and lookups never read past the text, whatever the
// size (odd sizes included) and whether or not tags are closed.
#include "string_table.h"

#include "fuzz_device.h"

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path root =
        fuzzdevice::Make("strings", "App/strings", "[system]\nlanguage=0x040C\n");
    fuzzdevice::WriteFile(root / "fs" / "App" / "strings" / "strings.def.xml", data, size);
    CStrings strings;
    strings.Load(u"\\App\\");
    // Keys that the fuzzer can reach easily, and a key taken from the input itself.
    std::u16string fromInput;
    for (size_t i = 0; i + 1 < size && i < 16; i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (c == 0) break;
        fromInput += c;
    }
    for (const char16_t* key : {u"S1", u"S42", u"", fromInput.c_str()}) {
        for (int maxChars : {0, 25, 255, 511, 100000}) {
            const WCHAR* text = strings.Lookup(key, maxChars);
            size_t length = 0;
            while (text[length] != 0) ++length;
            if (length > 511 || (maxChars < 511 && length > static_cast<size_t>(maxChars))) abort();
        }
    }
    return 0;
}
